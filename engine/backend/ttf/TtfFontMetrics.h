#pragma once

#include "engine/ui/FontMetrics.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace engine {

// Font metrics from TrueType files through SDL_ttf, for the desktop. Families map to a regular file
// and optional bold, italic and bold-italic files; a style without its own file is synthesised by
// SDL_ttf. Faces open lazily per pixel size and stay open. An unknown family measures with the
// default one. Main thread only.
class TtfFontMetrics final : public FontMetrics {
public:
    struct FamilyFiles {
        std::filesystem::path regular;
        std::filesystem::path bold;
        std::filesystem::path italic;
        std::filesystem::path boldItalic;
    };

    // DejaVu Sans from fonts-dejavu-core: Latin, Cyrillic and "₽".
    static FamilyFiles DejaVuSans();

    // Starts SDL_ttf (it is reference counted) with `defaultFamily` as the fallback family.
    explicit TtfFontMetrics(
        std::string defaultFamily = std::string(DefaultFontFamily), FamilyFiles files = DejaVuSans());
    ~TtfFontMetrics() override;
    TtfFontMetrics(const TtfFontMetrics&) = delete;
    TtfFontMetrics& operator=(const TtfFontMetrics&) = delete;

    void AddFamily(std::string family, FamilyFiles files);

    // False when the default family's regular file could not be opened (the Warning says which).
    bool usable() const;
    // Whether the face has its own glyph for the code point.
    bool HasGlyph(char32_t codePoint, const FontFace& face) const;
    // The width SDL_ttf itself gives a UTF-8 line (kerning included), for comparisons.
    float MeasureLine(const std::string& utf8, const FontFace& face) const;

    float Advance(char32_t codePoint, const FontFace& face) const override;
    float LineHeight(const FontFace& face) const override;

private:
    struct Face;
    const Face* FindFace(const FontFace& face) const;

    std::string _defaultFamily;
    std::map<std::string, FamilyFiles, std::less<>> _families;
    mutable std::map<std::tuple<std::string, int, int>, std::unique_ptr<Face>> _faces;
    bool _started { false };
};

} // namespace engine

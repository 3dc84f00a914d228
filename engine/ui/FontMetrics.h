#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The face a glyph is measured in.
struct FontFace {
    std::string_view family;
    float size { 14.0f };
    bool bold { false };
    bool italic { false };
};

// How wide glyphs are and how tall lines are, in the canvas's units (one unit per pixel at scale 1).
// The desktop measures real fonts; headless runs use FixedFontMetrics so layout tests are exact.
// Main thread only.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float Advance(char32_t codePoint, const FontFace& face) const = 0;
    virtual float LineHeight(const FontFace& face) const = 0;
};

// Advance 0.5 × size per code point, line height 1.2 × size, whatever the family or style.
class FixedFontMetrics final : public FontMetrics {
public:
    float Advance(char32_t codePoint, const FontFace& face) const override;
    float LineHeight(const FontFace& face) const override;
};

// The family labels use unless they name another.
inline constexpr std::string_view DefaultFontFamily = "DejaVu Sans";

// The metrics every Text measures with. Back ends install theirs at start; until then (and after
// ResetFontMetrics) the fixed ones apply.
FontMetrics& CurrentFontMetrics();
void SetFontMetrics(std::shared_ptr<FontMetrics> metrics);
void ResetFontMetrics();

} // namespace engine

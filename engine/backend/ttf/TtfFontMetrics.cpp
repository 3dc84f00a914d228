/*
 * Measures text with SDL_ttf fonts that are opened on first use. Every measuring method goes
 * through FindFace, which picks the family, pixel size and style, and looks in _faces before it
 * opens a file. If it finds no usable face, Advance and LineHeight answer with fixed proportions
 * of the size, so layout still works without fonts. The const methods fill the _faces cache, so
 * even calls that look read-only change shared state.
 */
#include "engine/backend/ttf/TtfFontMetrics.h"

#include "engine/core/LogSink.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {

struct TtfFontMetrics::Face {
    TTF_Font* font { nullptr };
    // The face opens at a whole pixel size; measurements scale to the size asked for.
    float scale { 1.0f };
    ~Face()
    {
        // The font is null when opening failed and the half-built Face is thrown away.
        if (font)
            TTF_CloseFont(font);
    }
};

namespace {

constexpr const char* DejaVuDirectory = "/usr/share/fonts/truetype/dejavu/";
// Faces open at most this large; a larger size is measured here and scaled, so a runaway size (a tween
// overshoot, a huge rich-text size) neither overflows the pixel count nor asks FreeType for giant glyphs.
constexpr float MaxOpenPixels = 512.0f;

// Regular is 0, bold 1, italic 2 and both 3. The order of the `styled` array in FindFace must
// match.
int StyleIndex(const FontFace& face)
{
    return (face.bold ? 1 : 0) | (face.italic ? 2 : 0);
}

} // namespace

TtfFontMetrics::FamilyFiles TtfFontMetrics::DejaVuSans()
{
    std::filesystem::path directory = DejaVuDirectory;
    return { directory / "DejaVuSans.ttf", directory / "DejaVuSans-Bold.ttf",
        directory / "DejaVuSans-Oblique.ttf", directory / "DejaVuSans-BoldOblique.ttf" };
}

TtfFontMetrics::TtfFontMetrics(std::string defaultFamily, FamilyFiles files)
    : _defaultFamily(std::move(defaultFamily))
{
    if (TTF_Init() != 0) {
        LogSink::Warning(std::string("[Fonts] SDL_ttf did not start [") + TTF_GetError() + "]");
        // _started stays false, which makes FindFace refuse every request.
        return;
    }
    _started = true;
    _families[_defaultFamily] = std::move(files);
}

TtfFontMetrics::~TtfFontMetrics()
{
    // Fonts must be closed before TTF_Quit. The map would otherwise be destroyed after this body,
    // when SDL_ttf may already be shut down.
    _faces.clear();
    if (_started)
        TTF_Quit();
}

// A family may be added after text was measured under its name: FindFace stored those faces under
// the default family's name, so the new files are picked up next time.
void TtfFontMetrics::AddFamily(std::string family, FamilyFiles files)
{
    _families[std::move(family)] = std::move(files);
}

bool TtfFontMetrics::usable() const
{
    // The size is arbitrary; this only tests whether the regular face opens, and leaves it in the
    // cache.
    return FindFace(FontFace { _defaultFamily, 14.0f, false, false }) != nullptr;
}

const TtfFontMetrics::Face* TtfFontMetrics::FindFace(const FontFace& face) const
{
    // No face for a size that is not a positive number: callers fall back to the fixed metrics.
    if (!_started || !std::isfinite(face.size) || face.size <= 0.0f)
        return nullptr;
    auto family = _families.find(face.family);
    if (family == _families.end())
        family = _families.find(_defaultFamily);
    if (family == _families.end())
        return nullptr;
    // 14.4 opens at 14, 0.3 rounds to 0 and is raised to 1, and 700 is held at 512. The min comes
    // before the rounding so that the cast to int stays in range.
    int pixels = std::max(1, static_cast<int>(std::lround(std::min(face.size, MaxOpenPixels))));
    int style = StyleIndex(face);
    // The key holds the name of the family found, not the one asked for, so all unknown families
    // share the default family's faces.
    auto key = std::make_tuple(family->first, pixels, style);
    if (auto found = _faces.find(key); found != _faces.end())
        return found->second.get();

    const FamilyFiles& files = family->second;
    const std::filesystem::path* chosen = &files.regular;
    const std::filesystem::path* styled[] = { &files.regular, &files.bold, &files.italic, &files.boldItalic };
    // A missing style falls back to the regular file, not to a near one: bold italic without a
    // file of its own does not use the bold file.
    if (!styled[style]->empty())
        chosen = styled[style];
    auto opened = std::make_unique<Face>();
    // SDL_ttf sizes are points at 72 dpi: one point per pixel.
    opened->font = TTF_OpenFont(chosen->c_str(), pixels);
    if (!opened->font) {
        LogSink::Warning("[Fonts] cannot open " + chosen->string() + " [" + TTF_GetError() + "]");
        // The null entry remembers the failure, so the lookup above returns it from then on,
        // without another try or another warning.
        _faces[key] = nullptr;
        return nullptr;
    }
    // SDL_ttf imitates the style only when the regular file stands in; a real bold file would
    // otherwise be thickened twice.
    if (chosen == &files.regular && style != 0)
        TTF_SetFontStyle(
            opened->font, (face.bold ? TTF_STYLE_BOLD : 0) | (face.italic ? TTF_STYLE_ITALIC : 0));
    opened->scale = face.size / static_cast<float>(pixels);
    const Face* result = opened.get();
    _faces[key] = std::move(opened);
    return result;
}

bool TtfFontMetrics::HasGlyph(char32_t codePoint, const FontFace& face) const
{
    const Face* found = FindFace(face);
    return found && TTF_GlyphIsProvided32(found->font, static_cast<Uint32>(codePoint)) != 0;
}

float TtfFontMetrics::MeasureLine(const std::string& utf8, const FontFace& face) const
{
    const Face* found = FindFace(face);
    int width = 0;
    int height = 0;
    if (!found || TTF_SizeUTF8(found->font, utf8.c_str(), &width, &height) != 0)
        return 0.0f;
    return static_cast<float>(width) * found->scale;
}

// Without a face or the glyph's metrics, half the size is used: 10 for size 20. This is one
// character alone, with no kerning, so a sum of advances can differ from MeasureLine.
float TtfFontMetrics::Advance(char32_t codePoint, const FontFace& face) const
{
    const Face* found = FindFace(face);
    if (!found)
        return 0.5f * face.size;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(found->font, static_cast<Uint32>(codePoint), &minX, &maxX, &minY, &maxY, &advance)
        != 0)
        return 0.5f * face.size;
    return static_cast<float>(advance) * found->scale;
}

float TtfFontMetrics::LineHeight(const FontFace& face) const
{
    const Face* found = FindFace(face);
    if (!found)
        return 1.2f * face.size;
    return static_cast<float>(TTF_FontLineSkip(found->font)) * found->scale;
}

} // namespace engine

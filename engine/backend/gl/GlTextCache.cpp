#include "engine/backend/gl/GlTextCache.h"

#include "engine/backend/gl/GlTextures.h"
#include "engine/backend/ttf/TtfFontMetrics.h"
#include "engine/core/LogSink.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::gl {

namespace {

constexpr int32_t PaddingPixels = 2; // room for italic overhang and antialiased edges
constexpr int32_t MaxFacePixels = 512; // the largest face the font metrics open too

uint8_t ToByte(float channel)
{
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace

void GlTextCache::FontDeleter::operator()(TTF_Font* font) const
{
    TTF_CloseFont(font);
}

GlTextCache::GlTextCache(const GlFunctions& gl, GlTextures& textures)
    : _gl(gl)
    , _textures(textures)
{
    _started = TTF_Init() == 0;
    if (!_started)
        LogSink::Warning(
            std::string("[GL] SDL_ttf did not start; labels are not drawn [") + TTF_GetError() + "]");
}

GlTextCache::~GlTextCache()
{
    for (auto& [key, entry] : _entries)
        _textures.Delete(entry.image.texture);
    _fonts.clear();
    if (_started)
        TTF_Quit();
}

TTF_Font* GlTextCache::Font(int32_t pixels, bool bold, bool italic)
{
    // Sizes come from scene data and rich-text tags: a face is never opened larger than the metrics
    // measure with, so a hostile <size> cannot make FreeType build a giant face.
    pixels = std::clamp(pixels, 1, MaxFacePixels);
    auto key = std::make_tuple(pixels, bold, italic);
    if (auto found = _fonts.find(key); found != _fonts.end())
        return found->second.get();
    const auto files = TtfFontMetrics::DejaVuSans();
    const auto& path = bold && italic ? files.boldItalic
        : bold                        ? files.bold
        : italic                      ? files.italic
                                      : files.regular;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixels);
    if (!font) {
        // A missing style file falls back to the regular face, styled by SDL_ttf.
        font = TTF_OpenFont(files.regular.c_str(), pixels);
        if (font)
            TTF_SetFontStyle(font, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
    }
    if (!font)
        LogSink::Warning("[GL] font " + files.regular.string() + " did not open [" + TTF_GetError() + "]");
    auto& slot = _fonts[key];
    slot.reset(font);
    return font;
}

const LabelImage* GlTextCache::Prepare(const Text& text, float pixelScale)
{
    if (!_started || text.text().empty())
        return nullptr;
    const TextLayout& layout = text.layout();
    const int32_t visible = text.visibleLineCount();
    std::string signature = std::to_string(pixelScale) + "|"
        + std::to_string(static_cast<int>(text.alignment())) + "|" + std::to_string(visible) + "|"
        + std::to_string(text.rectTransform().rect().width) + "|"
        + std::to_string(text.rectTransform().rect().height);
    for (int32_t index = 0; index < visible && index < static_cast<int32_t>(layout.lines.size()); ++index) {
        for (const TextSpan& span : layout.lines[static_cast<size_t>(index)].spans) {
            signature += EncodeUtf8(span.text);
            signature += "|" + std::to_string(span.size) + (span.bold ? "b" : "") + (span.italic ? "i" : "")
                + span.color.ToHexRGBA() + std::to_string(span.x) + "\n";
        }
        signature += "\r";
    }
    Entry& entry = _entries[&text];
    if (entry.image.texture && !entry.owner.expired() && entry.signature == signature)
        return &entry.image;
    _textures.Delete(entry.image.texture);
    entry = Entry {};
    entry.owner = text.Liveness();
    entry.signature = std::move(signature);
    if (!Render(text, pixelScale, entry))
        return nullptr;
    return &entry.image;
}

bool GlTextCache::Render(const Text& text, float scale, Entry& entry)
{
    const TextLayout& layout = text.layout();
    const auto visible = static_cast<size_t>(std::max(text.visibleLineCount(), 0));
    const size_t lineCount = std::min(visible, layout.lines.size());
    float blockHeight = 0.0f;
    for (size_t index = 0; index < lineCount; ++index)
        blockHeight += layout.lines[index].height;
    const float blockWidth = layout.width;
    if (blockWidth <= 0.0f || blockHeight <= 0.0f)
        return false;

    // The spans are rendered first and the canvas sized to hold them: the layout measures at the
    // label's own size, while the glyphs are drawn at the scaled size, whose hinted advances can add
    // up to a little more than the measured width times the scale.
    struct Placed {
        SurfacePtr glyphs;
        SDL_Rect place;
    };
    std::vector<Placed> placed;
    const Vec2 fraction = AlignmentFraction(text.alignment());
    int32_t width = static_cast<int32_t>(std::ceil(blockWidth * scale)) + 2 * PaddingPixels;
    int32_t height = static_cast<int32_t>(std::ceil(blockHeight * scale)) + 2 * PaddingPixels;
    float lineTop = 0.0f;
    for (size_t index = 0; index < lineCount; ++index) {
        const TextLine& line = layout.lines[index];
        const float lineLeft = (blockWidth - line.width) * fraction.x;
        // Spans of one line share a baseline: the largest ascent below the line's top.
        int32_t baseline = 0;
        for (const TextSpan& span : line.spans) {
            if (TTF_Font* font = Font(std::max(1, static_cast<int32_t>(std::lround(span.size * scale))),
                    span.bold, span.italic))
                baseline = std::max(baseline, TTF_FontAscent(font));
        }
        const float spare = line.height * scale - static_cast<float>(baseline);
        for (const TextSpan& span : line.spans) {
            if (span.text.empty())
                continue;
            TTF_Font* font = Font(
                std::max(1, static_cast<int32_t>(std::lround(span.size * scale))), span.bold, span.italic);
            if (!font)
                continue;
            const std::string utf8 = EncodeUtf8(span.text);
            const SDL_Color color { ToByte(span.color.r), ToByte(span.color.g), ToByte(span.color.b),
                ToByte(span.color.a / std::max(text.color().a, 1e-3f)) };
            SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, utf8.c_str(), color));
            if (!glyphs)
                continue;
            const SDL_Rect place { PaddingPixels + static_cast<int>(std::lround((lineLeft + span.x) * scale)),
                PaddingPixels + static_cast<int>(std::lround(lineTop * scale + std::max(spare, 0.0f) * 0.5f))
                    + baseline - TTF_FontAscent(font),
                glyphs->w, glyphs->h };
            width = std::max(width, place.x + place.w + PaddingPixels);
            height = std::max(height, place.y + place.h + PaddingPixels);
            placed.push_back({ std::move(glyphs), place });
        }
        lineTop += line.height;
    }
    if (width > 16384 || height > 16384)
        return false;
    SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!canvas)
        return false;
    SDL_FillRect(canvas.get(), nullptr, 0);
    for (Placed& span : placed) {
        // Copied as is, so antialiased edges keep their own alpha on the transparent canvas.
        SDL_SetSurfaceBlendMode(span.glyphs.get(), SDL_BLENDMODE_NONE);
        SDL_Rect place = span.place;
        SDL_BlitSurface(span.glyphs.get(), nullptr, canvas.get(), &place);
    }

    entry.image.texture
        = _textures.UploadRgba(static_cast<const uint8_t*>(canvas->pixels), width, height, false);
    // The block sits in the rect by the alignment; the padding, and any overhang of the drawn glyphs
    // past the measured block, stay outside it.
    const Rect rect = text.rectTransform().rect();
    const float left = rect.xMin() + (rect.width - blockWidth) * fraction.x - PaddingPixels / scale;
    const float top = rect.yMax() - (rect.height - blockHeight) * fraction.y + PaddingPixels / scale;
    const float localWidth = static_cast<float>(width) / scale;
    const float localHeight = static_cast<float>(height) / scale;
    entry.image.localRect = Rect(left, top - localHeight, localWidth, localHeight);
    return entry.image.texture != 0;
}

void GlTextCache::Prune()
{
    for (auto entry = _entries.begin(); entry != _entries.end();) {
        if (entry->second.owner.expired()) {
            _textures.Delete(entry->second.image.texture);
            entry = _entries.erase(entry);
            continue;
        }
        ++entry;
    }
}

} // namespace engine::gl

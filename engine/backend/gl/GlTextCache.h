#pragma once

#include "engine/backend/gl/GlFunctions.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace engine {
class Text;
}

namespace engine::gl {

class GlTextures;

// A label drawn into one texture: where it sits in the label's local space and the texture holding it.
// The texture's first row is the label's top line.
struct LabelImage {
    GLuint texture { 0 };
    Rect localRect;
};

// Label textures made with SDL_ttf, one per Text component, remade only when what the label shows
// changes (its lines, colours, alignment or the pixel scale). Rows of the label's layout are drawn at
// the positions the layout measured, so what is drawn matches what the UI laid out. Main thread, with
// the context current.
class GlTextCache {
public:
    GlTextCache(const GlFunctions& gl, GlTextures& textures);
    ~GlTextCache();
    GlTextCache(const GlTextCache&) = delete;
    GlTextCache& operator=(const GlTextCache&) = delete;

    // The label's image at `pixelScale` pixels per local unit; null when it shows nothing.
    const LabelImage* Prepare(const Text& text, float pixelScale);
    // Frees the textures of labels that are gone; once per frame.
    void Prune();

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        std::string signature;
        LabelImage image;
    };
    struct FontDeleter {
        void operator()(TTF_Font* font) const;
    };

    TTF_Font* Font(int32_t pixels, bool bold, bool italic);
    bool Render(const Text& text, float pixelScale, Entry& entry);

    const GlFunctions& _gl;
    GlTextures& _textures;
    bool _started { false };
    std::map<const Text*, Entry> _entries;
    std::map<std::tuple<int32_t, bool, bool>, std::unique_ptr<TTF_Font, FontDeleter>> _fonts;
};

} // namespace engine::gl

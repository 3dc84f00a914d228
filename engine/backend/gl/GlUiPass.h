#pragma once

#include "engine/backend/gl/GlFunctions.h"
#include "engine/backend/gl/GlProgram.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class Image;
class RawImage;
class Text;
class Texture;
struct UiDrawItem;
} // namespace engine

namespace engine::gl {

class GlTextCache;
class GlTextures;

// Draws UI draw-list items as textured quads: images (plain, kept aspect, horizontal, vertical and radial
// fills), raw images and labels, each with its colour × the alpha the draw list gives. Consecutive items
// with the same texture and clip go out in one draw. Geometry is built in world space from each rect's
// localToWorld, so the same pass serves screen-space canvases (world = pixels, an orthographic view) and
// world-space ones (a camera's view). Main thread, with the context current.
class GlUiPass {
public:
    GlUiPass(const GlFunctions& gl, const GlProgram& program, GlTextures& textures, GlTextCache& text);
    ~GlUiPass();
    GlUiPass(const GlUiPass&) = delete;
    GlUiPass& operator=(const GlUiPass&) = delete;

    // Starts a run of items seen through viewProjection. Clips are window pixels (scissor rects) when
    // `clipsApply`; world-space canvases pass false.
    void Begin(const Mat4& viewProjection, bool clipsApply, int32_t windowHeightPixels);
    void Add(const UiDrawItem& item);
    void End();

private:
    struct Corner {
        float x, y, u, v;
    };

    void AddImage(const Image& image, const UiDrawItem& item);
    void AddRawImage(const RawImage& image, const UiDrawItem& item);
    void AddText(const Text& text, const UiDrawItem& item);
    // Switches batch when the texture or the clip changes.
    void Use(GLuint texture, const std::optional<Rect>& clip);
    // Uploads the texture when it needs it and draws with it, or untextured when it has no picture;
    // true when the texture is drawn.
    bool UseTexture(Texture* texture, const std::optional<Rect>& clip);
    void Quad(const Mat4& localToWorld, const Rect& rect, const Rect& uv, const float color[4]);
    void Triangle(const Mat4& localToWorld, const Corner (&corners)[3], const float color[4]);
    void Flush();

    const GlFunctions& _gl;
    const GlProgram& _program;
    GlTextures& _textures;
    GlTextCache& _text;
    GLuint _vertexArray { 0 };
    GLuint _buffer { 0 };
    std::vector<Vertex> _vertices;
    GLuint _texture { 0 };
    std::optional<Rect> _clip;
    bool _clipsApply { true };
    // For the item being added on a world-space canvas inside a Mask: the mask's rect and the matrices
    // between world space and the mask's local space, where triangles are cut to the rect.
    struct PlaneClip {
        Rect rect;
        Mat4 worldToMask;
        Mat4 maskToWorld;
    };
    std::optional<PlaneClip> _planeClip;
    float _pixelScaleHint { 1.0f };
};

} // namespace engine::gl

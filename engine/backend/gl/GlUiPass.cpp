/*
 * Turns UI draw-list items into world-space triangles and sends them to GL in batches. Begin sets
 * the program and blend state and empties the batch; Add picks the builder for the graphic's kind,
 * which goes through Use to settle texture and clip and then appends vertices with Quad or
 * Triangle. Flush draws what has gathered, when Use switches batch and when End closes the run, so
 * vertices added without a closing End are dropped by the next Begin. Clips become scissor rects
 * when they apply; otherwise Triangle cuts the geometry against the mask itself.
 */
#include "engine/backend/gl/GlUiPass.h"

#include "engine/backend/gl/GlTextCache.h"
#include "engine/backend/gl/GlTextures.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::gl {

namespace {

constexpr Rect WholeUv { 0.0f, 0.0f, 1.0f, 1.0f };

// A rect of `aspect` (w / h) as large as fits in `rect`, centred.
Rect FitAspect(const Rect& rect, float aspect)
{
    // A rect or aspect that is zero or negative comes back unchanged, which also keeps the
    // division by aspect from meeting zero.
    if (aspect <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f)
        return rect;
    float width = rect.width;
    float height = width / aspect;
    // Full width is tried first and full height only when that is too tall: aspect 1 in 200 × 100
    // gives 200 × 200, which becomes 100 × 100 with 50 free on each side.
    if (height > rect.height) {
        height = rect.height;
        width = height * aspect;
    }
    return Rect(rect.center().x - width * 0.5f, rect.center().y - height * 0.5f, width, height);
}

// Pixels per local unit of a screen-space rect: its x axis's length in world (= pixel) space.
float PixelScale(const Mat4& localToWorld)
{
    const Vec3 axis = localToWorld.TransformDirection(Vec3 { 1.0f, 0.0f, 0.0f });
    return std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
}

} // namespace

GlUiPass::GlUiPass(const GlFunctions& gl, const GlProgram& program, GlTextures& textures, GlTextCache& text)
    : _gl(gl)
    , _program(program)
    , _textures(textures)
    , _text(text)
{
    _gl.glGenVertexArrays(1, &_vertexArray);
    _gl.glGenBuffers(1, &_buffer);
    _gl.glBindVertexArray(_vertexArray);
    // GL attribute pointers remember the buffer bound when they are set, so it has to be bound
    // before the layout.
    _gl.glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    SetUpVertexLayout(_gl);
    _gl.glBindVertexArray(0);
}

GlUiPass::~GlUiPass()
{
    _gl.glDeleteBuffers(1, &_buffer);
    _gl.glDeleteVertexArrays(1, &_vertexArray);
}

void GlUiPass::Begin(const Mat4& viewProjection, bool clipsApply, int32_t windowHeightPixels)
{
    (void)windowHeightPixels;
    _clipsApply = clipsApply;
    // World units are not pixels on a world-space canvas, so its labels are prepared at a fixed
    // scale of 2; with clips applying, AddText measures the scale instead.
    _pixelScaleHint = clipsApply ? 1.0f : 2.0f;
    _texture = 0;
    _clip.reset();
    _vertices.clear();
    _program.Use();
    _program.SetMvp(viewProjection);
    // Vertices arrive in world space with their colours in them, so model matrix, tint and uv
    // transform must all be neutral.
    _program.SetModel(Mat4::Identity());
    _program.SetTint(Color::White());
    _program.SetUvTransform({ 1.0f, 1.0f }, { 0.0f, 0.0f });
    _program.SetLit(false);
    _gl.glDisable(GL_CULL_FACE);
    _gl.glEnable(GL_BLEND);
    // Alpha has its own source factor so that the target collects coverage: alpha 0.5 over an
    // empty target leaves 0.5, where GL_SRC_ALPHA would leave 0.25.
    _gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _gl.glDisable(GL_SCISSOR_TEST);
}

void GlUiPass::End()
{
    // The last batch still needs its scissor, so it is drawn before the scissor test goes off.
    Flush();
    _gl.glDisable(GL_SCISSOR_TEST);
    _gl.glBindVertexArray(0);
}

void GlUiPass::Add(const UiDrawItem& item)
{
    Graphic* graphic = item.graphic.get();
    if (!graphic || item.alpha <= 0.0f)
        return;
    // Set anew for each item, so one item's mask cannot cut the next.
    _planeClip.reset();
    if (!_clipsApply) {
        if (const RectTransform* mask = item.mask.get())
            _planeClip = PlaneClip { mask->rect(), mask->worldToLocal(), mask->localToWorld() };
    }
    if (auto* image = dynamic_cast<Image*>(graphic))
        AddImage(*image, item);
    else if (auto* raw = dynamic_cast<RawImage*>(graphic))
        AddRawImage(*raw, item);
    else if (auto* text = dynamic_cast<Text*>(graphic))
        AddText(*text, item);
    // A bare Graphic is an invisible hit area.
}

bool GlUiPass::UseTexture(Texture* texture, const std::optional<Rect>& clip)
{
    // The upload comes before glName is read, since the choice between textured and plain depends
    // on the name it leaves.
    if (texture)
        _textures.Upload(*texture);
    const bool textured = texture && texture->glName() != 0 && texture->width() > 0;
    Use(textured ? texture->glName() : 0, clip);
    return textured;
}

void GlUiPass::AddImage(const Image& image, const UiDrawItem& item)
{
    const RectTransform& rectTransform = image.rectTransform();
    Texture* texture = image.texture().get();
    const bool textured = UseTexture(texture, item.clip);

    const Color& tint = image.color();
    // The item's alpha stands in for the tint's own, which is not read here.
    const float color[4] = { tint.r, tint.g, tint.b, item.alpha };
    const Mat4 toWorld = rectTransform.localToWorld();
    Rect rect = rectTransform.rect();
    Rect uv = image.uvRect().value_or(WholeUv);
    if (image.keepAspect() && textured) {
        // The aspect is that of the part of the picture shown: 256 × 128 with a uv width of 0.5
        // gives 128 / 128 = 1. The floor keeps a zero height from dividing by zero.
        const float aspect = (texture->width() * uv.width) / std::max(texture->height() * uv.height, 1e-6f);
        rect = FitAspect(rect, aspect);
    }
    if (image.mode() == ImageMode::NineSlice && textured) {
        for (const SlicePart& part :
            Image::NineSlice(rect, uv, image.textureSize(), image.border(), image.pixelsPerUnit()))
            Quad(toWorld, part.rect, part.uv, color);
        return;
    }
    // A full fill is just the plain quad, and so is a nine-slice without a texture, which has
    // nothing to slice.
    if (image.mode() != ImageMode::Filled || image.fillAmount() >= 1.0f) {
        Quad(toWorld, rect, uv, color);
        return;
    }
    const float amount = image.fillAmount();
    if (amount <= 0.0f)
        return;
    // Rect and uv are cut by the same fraction, so the picture is uncovered rather than squeezed:
    // amount 0.25 of a 200 wide rect from the far side draws x 150 to 200 with u 0.75 to 1.
    const bool fromFar = image.fillStart() == 1;
    switch (image.fillDirection()) {
    case FillDirection::Horizontal: {
        const float width = rect.width * amount;
        const float uvWidth = uv.width * amount;
        Rect part = fromFar ? Rect(rect.xMax() - width, rect.y, width, rect.height)
                            : Rect(rect.x, rect.y, width, rect.height);
        Rect partUv = fromFar ? Rect(uv.xMax() - uvWidth, uv.y, uvWidth, uv.height)
                              : Rect(uv.x, uv.y, uvWidth, uv.height);
        Quad(toWorld, part, partUv, color);
        return;
    }
    case FillDirection::Vertical: {
        const float height = rect.height * amount;
        const float uvHeight = uv.height * amount;
        Rect part = fromFar ? Rect(rect.x, rect.yMax() - height, rect.width, height)
                            : Rect(rect.x, rect.y, rect.width, height);
        Rect partUv = fromFar ? Rect(uv.x, uv.yMax() - uvHeight, uv.width, uvHeight)
                              : Rect(uv.x, uv.y, uv.width, uvHeight);
        Quad(toWorld, part, partUv, color);
        return;
    }
    case FillDirection::Radial360:
        break;
    }
    // Clockwise from the top of the circle: a fan from the centre through the rect's edge, with the corners
    // as extra stops so each piece of edge between stops is straight.
    const Vec2 centre = rect.center();
    const float halfWidth = rect.width * 0.5f;
    const float halfHeight = rect.height * 0.5f;
    auto edgePoint = [&](float angle) {
        const float dx = std::sin(angle);
        const float dy = std::cos(angle);
        // The ray stops at whichever edge it meets first. A direction almost parallel to an edge
        // pair gets a huge reach there, so the other pair decides: straight up in a 200 × 100 rect
        // reaches 50.
        const float reach = std::min(std::fabs(dx) > 1e-6f ? halfWidth / std::fabs(dx) : 1e30f,
            std::fabs(dy) > 1e-6f ? halfHeight / std::fabs(dy) : 1e30f);
        const float x = centre.x + dx * reach;
        const float y = centre.y + dy * reach;
        return Corner { x, y, uv.x + (x - rect.x) / rect.width * uv.width,
            uv.y + (y - rect.y) / rect.height * uv.height };
    };
    const float full = 2.0f * static_cast<float>(M_PI);
    const float end = amount * full;
    // Angle from straight up to the top right corner, π/4 for a square; the other three corners
    // follow by symmetry.
    const float corner = std::atan2(halfWidth, halfHeight);
    std::vector<float> stops { 0.0f };
    for (float stop :
        { corner, static_cast<float>(M_PI) - corner, static_cast<float>(M_PI) + corner, full - corner }) {
        // Corners at or past the end are left out, so stops keep rising. Half of a square gives 0,
        // π/4, 3π/4 and π, which makes three triangles.
        if (stop < end)
            stops.push_back(stop);
    }
    stops.push_back(end);
    const Corner middle { centre.x, centre.y, uv.x + uv.width * 0.5f, uv.y + uv.height * 0.5f };
    for (size_t index = 0; index + 1 < stops.size(); ++index) {
        const Corner corners[3] = { middle, edgePoint(stops[index]), edgePoint(stops[index + 1]) };
        Triangle(toWorld, corners, color);
    }
}

void GlUiPass::AddRawImage(const RawImage& image, const UiDrawItem& item)
{
    // The result can be ignored: without a usable texture the quad is drawn in its plain colour.
    UseTexture(image.texture().get(), item.clip);
    const Color& tint = image.color();
    const float color[4] = { tint.r, tint.g, tint.b, item.alpha };
    const RectTransform& rectTransform = image.rectTransform();
    Quad(rectTransform.localToWorld(), rectTransform.rect(), image.uv(), color);
}

void GlUiPass::AddText(const Text& text, const UiDrawItem& item)
{
    const Mat4 toWorld = text.rectTransform().localToWorld();
    // The measured scale is kept within 0.25 to 8, so a label enlarged 20 times is still prepared
    // at 8.
    const float scale = _clipsApply ? std::clamp(PixelScale(toWorld), 0.25f, 8.0f) : _pixelScaleHint;
    const LabelImage* label = _text.Prepare(text, scale);
    if (!label)
        return;
    Use(label->texture, item.clip);
    // White leaves the label's texels as they are; only the item's alpha is added.
    const float color[4] = { 1.0f, 1.0f, 1.0f, item.alpha };
    // The label's first row is its top line, so v runs downwards.
    Quad(toWorld, label->localRect, Rect(0.0f, 1.0f, 1.0f, -1.0f), color);
}

void GlUiPass::Use(GLuint texture, const std::optional<Rect>& clip)
{
    // Where the mask is cut into the geometry, the clip is ignored, so items under different masks
    // can share a batch.
    const bool sameClip = !_clipsApply || clip == _clip;
    if (texture == _texture && sameClip && !_vertices.empty())
        return;
    // Waiting vertices belong to the old texture and scissor, so they go out before either
    // changes.
    Flush();
    _texture = texture;
    if (_clipsApply)
        _clip = clip;
    if (!_clipsApply || !_clip) {
        _gl.glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Clips are window pixels from the bottom-left, which is the scissor's own convention.
    const int x = static_cast<int>(std::floor(_clip->xMin()));
    const int y = static_cast<int>(std::floor(_clip->yMin()));
    // Low edges round down and high edges up to keep partly covered pixels: 10.4 to 20.2 becomes
    // 10 to 21, a width of 11.
    const int right = static_cast<int>(std::ceil(_clip->xMax()));
    const int top = static_cast<int>(std::ceil(_clip->yMax()));
    _gl.glEnable(GL_SCISSOR_TEST);
    // GL rejects a negative scissor size, so an inverted clip becomes an empty one that hides the
    // batch.
    _gl.glScissor(x, y, std::max(right - x, 0), std::max(top - y, 0));
}

void GlUiPass::Quad(const Mat4& localToWorld, const Rect& rect, const Rect& uv, const float color[4])
{
    const Corner bottomLeft { rect.xMin(), rect.yMin(), uv.xMin(), uv.yMin() };
    const Corner topLeft { rect.xMin(), rect.yMax(), uv.xMin(), uv.yMax() };
    const Corner topRight { rect.xMax(), rect.yMax(), uv.xMax(), uv.yMax() };
    const Corner bottomRight { rect.xMax(), rect.yMin(), uv.xMax(), uv.yMin() };
    // Both triangles share the diagonal from bottom left to top right.
    const Corner first[3] = { bottomLeft, topLeft, topRight };
    const Corner second[3] = { bottomLeft, topRight, bottomRight };
    Triangle(localToWorld, first, color);
    Triangle(localToWorld, second, color);
}

void GlUiPass::Triangle(const Mat4& localToWorld, const Corner (&corners)[3], const float color[4])
{
    if (_planeClip) {
        // Into the mask's plane, cut to its rect there, and back: a fan over what is left.
        std::vector<ClipVertex> polygon;
        // Only x and y survive in the mask's space, so the graphic is expected to lie in the
        // mask's plane; depth off that plane is flattened.
        for (const Corner& corner : corners) {
            const Vec3 world = localToWorld.TransformPoint(Vec3 { corner.x, corner.y, 0.0f });
            const Vec3 local = _planeClip->worldToMask.TransformPoint(world);
            polygon.push_back(ClipVertex { Vec2 { local.x, local.y }, Vec2 { corner.u, corner.v } });
        }
        const std::vector<ClipVertex> kept = ClipPolygonToRect(polygon, _planeClip->rect);
        const Mat4 maskToWorld = _planeClip->maskToWorld;
        // The clip is set aside while the pieces go through Triangle again, or each would be cut
        // again without end. It is put back for the item's remaining triangles.
        const std::optional<PlaneClip> saved = std::exchange(_planeClip, std::nullopt);
        // A triangle cut by a rect stays convex, so a fan from its first point covers it. Fewer
        // than three points left means nothing is drawn.
        for (size_t index = 1; index + 1 < kept.size(); ++index) {
            const ClipVertex* fan[3] = { &kept[0], &kept[index], &kept[index + 1] };
            Corner piece[3];
            for (int corner = 0; corner < 3; ++corner)
                piece[corner] = Corner { fan[corner]->position.x, fan[corner]->position.y, fan[corner]->uv.x,
                    fan[corner]->uv.y };
            Triangle(maskToWorld, piece, color);
        }
        _planeClip = saved;
        return;
    }
    for (const Corner& corner : corners) {
        const Vec3 world = localToWorld.TransformPoint(Vec3 { corner.x, corner.y, 0.0f });
        Vertex vertex {};
        vertex.position[0] = world.x;
        vertex.position[1] = world.y;
        vertex.position[2] = world.z;
        vertex.uv[0] = corner.u;
        vertex.uv[1] = corner.v;
        // Colour travels with each vertex, so differently coloured items can share one draw.
        std::copy(color, color + 4, vertex.color);
        vertex.normal[2] = -1.0f;
        _vertices.push_back(vertex);
    }
}

void GlUiPass::Flush()
{
    if (_vertices.empty())
        return;
    // Bound only now: uploads between Use and here may have bound other textures.
    if (_texture == 0)
        _textures.BindWhite();
    else {
        _gl.glActiveTexture(GL_TEXTURE0);
        _gl.glBindTexture(GL_TEXTURE_2D, _texture);
    }
    _gl.glBindVertexArray(_vertexArray);
    _gl.glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    _gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
        _vertices.data(), GL_STREAM_DRAW);
    _gl.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size()));
    // Emptying the batch keeps a second Flush from drawing it again and makes the next Use set its
    // state afresh.
    _vertices.clear();
}

} // namespace engine::gl

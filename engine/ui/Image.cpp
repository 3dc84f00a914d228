/*
 * Works out the size an image asks of layout and cuts a bordered image into rect and UV pairs.
 * Both preferred sizes come from textureSize(), so a new texture can change the layout and
 * setTexture() queues a rebuild. NineSlice() is static and reads no image state; the caller passes
 * in all it needs.
 */
#include "engine/ui/Image.h"

#include "engine/math/MathUtil.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace engine {

void Image::setTexture(std::shared_ptr<Texture> texture)
{
    _texture = std::move(texture);
    // An inactive image only stores the texture: layout skips inactive sources, so there is no
    // size to refresh yet.
    if (IsAlive() && IsActiveAndEnabled())
        Layout::MarkForRebuild(rectTransform());
}

void Image::setFillAmount(float amount)
{
    _fillAmount = Clamp01(amount);
}

Vec2 Image::textureSize() const
{
    if (!_texture)
        return {};
    return { static_cast<float>(_texture->width()), static_cast<float>(_texture->height()) };
}

float Image::preferredWidth() const
{
    return textureSize().x;
}

float Image::preferredHeight() const
{
    return textureSize().y;
}

std::vector<SlicePart> Image::NineSlice(
    const Rect& rect, const Rect& uv, Vec2 textureSize, const SliceBorder& border, float pixelsPerUnit)
{
    // A zero texture size would divide by zero in the UV maths below, so the whole rect comes back
    // as one piece.
    if (textureSize.x <= 0.0f || textureSize.y <= 0.0f || border.isZero())
        return { SlicePart { rect, uv } };
    const float perUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f;
    // Corner sizes in rect units; when two of them do not fit side by side they shrink in proportion,
    // so a small rect keeps its rounded look instead of folding over itself.
    float left = std::max(border.left, 0.0f) / perUnit;
    float right = std::max(border.right, 0.0f) / perUnit;
    float bottom = std::max(border.bottom, 0.0f) / perUnit;
    float top = std::max(border.top, 0.0f) / perUnit;
    // Two 40-unit corners in a rect 60 wide give a shrink of 0.75: each becomes 30 and the middle
    // column vanishes.
    if (left + right > rect.width && left + right > 0.0f) {
        const float shrink = rect.width / (left + right);
        left *= shrink;
        right *= shrink;
    }
    if (bottom + top > rect.height && bottom + top > 0.0f) {
        const float shrink = rect.height / (bottom + top);
        bottom *= shrink;
        top *= shrink;
    }
    // The UV edges of the border: the border's share of the texture, inside the sub-rect.
    const float uvLeft = std::max(border.left, 0.0f) / textureSize.x;
    const float uvRight = std::max(border.right, 0.0f) / textureSize.x;
    const float uvBottom = std::max(border.bottom, 0.0f) / textureSize.y;
    const float uvTop = std::max(border.top, 0.0f) / textureSize.y;
    const float xs[4] = { rect.xMin(), rect.xMin() + left, rect.xMax() - right, rect.xMax() };
    const float ys[4] = { rect.yMin(), rect.yMin() + bottom, rect.yMax() - top, rect.yMax() };
    // The UV cuts use the unshrunk border, so a squeezed corner still shows its full part of the
    // texture. Index i is the same cut in xs and us, and in ys and vs.
    const float us[4] = { uv.xMin(), uv.xMin() + uvLeft, uv.xMax() - uvRight, uv.xMax() };
    const float vs[4] = { uv.yMin(), uv.yMin() + uvBottom, uv.yMax() - uvTop, uv.yMax() };
    std::vector<SlicePart> parts;
    parts.reserve(9);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const float width = xs[column + 1] - xs[column];
            const float height = ys[row + 1] - ys[row];
            if (width <= 0.0f || height <= 0.0f)
                continue;
            parts.push_back(SlicePart { Rect(xs[column], ys[row], width, height),
                Rect(us[column], vs[row], us[column + 1] - us[column], vs[row + 1] - vs[row]) });
        }
    }
    return parts;
}

} // namespace engine

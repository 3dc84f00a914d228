#include "engine/ui/Image.h"

#include "engine/math/MathUtil.h"

namespace engine {

void Image::setTexture(std::shared_ptr<Texture> texture, Vec2 size)
{
    _texture = std::move(texture);
    _textureSize = _texture ? size : Vec2 {};
    if (IsAlive() && IsActiveAndEnabled())
        Layout::MarkForRebuild(rectTransform());
}

void Image::setFillAmount(float amount)
{
    _fillAmount = Clamp01(amount);
}

float Image::preferredWidth() const
{
    return _texture ? _textureSize.x : 0.0f;
}

float Image::preferredHeight() const
{
    return _texture ? _textureSize.y : 0.0f;
}

} // namespace engine

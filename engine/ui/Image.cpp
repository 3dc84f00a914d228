#include "engine/ui/Image.h"

#include "engine/math/MathUtil.h"
#include "engine/render/Texture.h"

namespace engine {

void Image::setTexture(std::shared_ptr<Texture> texture)
{
    _texture = std::move(texture);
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

} // namespace engine

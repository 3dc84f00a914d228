#pragma once

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Texture;

enum class ImageMode : int32_t {
    Plain,
    NineSlice,
    Filled,
};

enum class FillDirection : int32_t {
    Horizontal,
    Vertical,
    Radial360,
};

// The fixed edges of a nine-slice image, in texture pixels from each side.
struct SliceBorder {
    float left { 0.0f };
    float bottom { 0.0f };
    float right { 0.0f };
    float top { 0.0f };

    bool isZero() const { return left <= 0.0f && bottom <= 0.0f && right <= 0.0f && top <= 0.0f; }
    friend bool operator==(const SliceBorder&, const SliceBorder&) = default;
};

// One piece of a nine-slice image: where it is drawn in the rect's local space, and its UV sub-rect.
struct SlicePart {
    Rect rect;
    Rect uv;
};

// A textured (or, without a texture, plain colour) quad. Its preferred size is the texture's size.
// In NineSlice mode with a border, the corners keep their size (border pixels / pixelsPerUnit, shrunk
// together when the rect is smaller than two borders), the edges stretch along one axis and the
// centre along both.
class Image
    : public Cloneable<Image, Graphic>
    , public LayoutSource {
public:
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void setTexture(std::shared_ptr<Texture> texture);
    // The texture's pixel size (zero without one, or once released): the preferred size.
    Vec2 textureSize() const;
    // A sub-rect of the texture in UV units; unset = the whole texture.
    const std::optional<Rect>& uvRect() const { return _uvRect; }
    void setUvRect(std::optional<Rect> uv) { _uvRect = uv; }

    ImageMode mode() const { return _mode; }
    void setMode(ImageMode mode) { _mode = mode; }
    FillDirection fillDirection() const { return _fillDirection; }
    void setFillDirection(FillDirection direction) { _fillDirection = direction; }
    // Where the fill starts: 0 left/bottom/top-of-circle, 1 right/top.
    int32_t fillStart() const { return _fillStart; }
    void setFillStart(int32_t start) { _fillStart = start; }
    float fillAmount() const { return _fillAmount; }
    // Clamped to [0, 1].
    void setFillAmount(float amount);
    bool keepAspect() const { return _keepAspect; }
    void setKeepAspect(bool keep) { _keepAspect = keep; }
    const SliceBorder& border() const { return _border; }
    void setBorder(const SliceBorder& border) { _border = border; }
    // Texture pixels per rect unit of the nine-slice corners (2 draws a 40-pixel border 20 units wide).
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    void setPixelsPerUnit(float pixels) { _pixelsPerUnit = pixels > 0.0f ? pixels : 1.0f; }

    // The nine pieces (row by row from the bottom-left) of a rect drawn with a texture of textureSize
    // pixels whose sub-rect uv is sliced by border. Pieces of zero width or height are left out.
    static std::vector<SlicePart> NineSlice(
        const Rect& rect, const Rect& uv, Vec2 textureSize, const SliceBorder& border, float pixelsPerUnit);

    float preferredWidth() const override;
    float preferredHeight() const override;

private:
    std::shared_ptr<Texture> _texture;
    std::optional<Rect> _uvRect;
    ImageMode _mode { ImageMode::Plain };
    FillDirection _fillDirection { FillDirection::Horizontal };
    int32_t _fillStart { 0 };
    float _fillAmount { 1.0f };
    bool _keepAspect { false };
    SliceBorder _border;
    float _pixelsPerUnit { 1.0f };
};

// Shows any texture as is, render textures and external (video, native) ones included.
class RawImage : public Cloneable<RawImage, Graphic> {
public:
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void setTexture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    const Rect& uv() const { return _uv; }
    void setUv(const Rect& uv) { _uv = uv; }

private:
    std::shared_ptr<Texture> _texture;
    Rect _uv { 0.0f, 0.0f, 1.0f, 1.0f };
};

} // namespace engine

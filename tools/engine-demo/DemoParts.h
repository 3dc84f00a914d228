#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class MediaPlayer;
class Texture;
class Text;
} // namespace engine

namespace demo {

// Turns its object about the vertical axis at a steady rate (the 360° camera looking around).
class Spinner : public engine::Cloneable<Spinner> {
public:
    float degreesPerSecond { 20.0f };

protected:
    void OnUpdate() override;
};

// A button: tinted on hover and press by Selectable, and counting clicks on its label.
class ClickCounter
    : public engine::Selectable
    , public engine::PointerClickHandler {
public:
    engine::Ref<engine::Text> label;
    int32_t clicks() const { return _clicks; }
    void OnPointerClick(engine::PointerData& pointer) override;

private:
    int32_t _clicks { 0 };
};

// The flat view's picture when no video plays: moving colour bars drawn into a texture every frame.
class MovingBars : public engine::Component {
public:
    explicit MovingBars(std::shared_ptr<engine::Texture> texture)
        : _texture(std::move(texture))
    {
    }

protected:
    void OnUpdate() override;

private:
    std::shared_ptr<engine::Texture> _texture;
};

// Owns the video player of the flat view and keeps it looping.
class VideoOwner : public engine::Component {
public:
    explicit VideoOwner(std::unique_ptr<engine::MediaPlayer> player);
    ~VideoOwner() override;
    engine::MediaPlayer& player() { return *_player; }

protected:
    void OnCreate() override;

private:
    std::unique_ptr<engine::MediaPlayer> _player;
};

// An equirectangular picture for the sphere: hue bands around the horizon, darker towards the poles,
// with a grid every 30°. Rows bottom first (the south pole first).
std::shared_ptr<engine::Texture> MakePanorama(int32_t width, int32_t height);

} // namespace demo

/*
 * Supplies the demo's moving parts and its generated pictures. The components work from engine
 * callbacks: per-frame updates turn an object or redraw a texture, a click updates a label, and
 * player events restart the video. MovingBars and MakePanorama both fill RGBA pixels through Hue
 * and Byte, then mark the texture as changed.
 */
#include "DemoParts.h"

#include "engine/core/LogSink.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/media/MediaEvent.h"
#include "engine/media/MediaPlayer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

engine::Color Hue(float hue)
{
    // Only the fraction counts, so any hue wraps, negative ones too. For 1.25, h is 1.5 and x is
    // 0.5, which gives (0.5, 1, 0), a yellow-green.
    const float h = (hue - std::floor(hue)) * 6.0f;
    const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    switch (static_cast<int>(h)) {
    case 0:
        return { 1.0f, x, 0.0f };
    case 1:
        return { x, 1.0f, 0.0f };
    case 2:
        return { 0.0f, 1.0f, x };
    case 3:
        return { 0.0f, x, 1.0f };
    case 4:
        return { x, 0.0f, 1.0f };
    // Takes the last sixth, and also h = 6 when a tiny negative hue rounds up to a full turn; x is
    // then 0 and the result is red.
    default:
        return { 1.0f, 0.0f, x };
    }
}

uint8_t Byte(float value)
{
    // Clamping first keeps the cast within a byte; 0.5 becomes 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

void Spinner::OnUpdate()
{
    // Scaling by the frame time makes the speed independent of the frame rate: at the default 20°
    // per second a full turn takes 18 seconds.
    transform().Rotate(engine::Vec3 { 0.0f, 1.0f, 0.0f }, degreesPerSecond * engine::Time::gameDelta(),
        engine::Space::World);
}

void ClickCounter::OnPointerClick(engine::PointerData&)
{
    ++_clicks;
    // The click counts even when no label is set.
    if (engine::Text* text = label.get())
        text->setText("Нажато: " + std::to_string(_clicks));
}

void MovingBars::OnUpdate()
{
    auto pixels = _texture->mutablePixels();
    const int32_t width = _texture->width();
    const int32_t height = _texture->height();
    const float shift = static_cast<float>(engine::Time::gameTime()) * 0.25f;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float along = static_cast<float>(x) / static_cast<float>(width);
            // Rounding down to eighths makes eight flat bars. With along = 0.3 and shift = 0.25,
            // 4.4 drops to 4 and the hue is 0.5, cyan. The pattern repeats every 4 seconds.
            const float bar = std::floor((along + shift) * 8.0f) / 8.0f;
            engine::Color color = Hue(bar);
            const float shade = 0.55f + 0.45f * static_cast<float>(y) / static_cast<float>(height);
            uint8_t* pixel = pixels.data()
                + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            pixel[0] = Byte(color.r * shade);
            pixel[1] = Byte(color.g * shade);
            pixel[2] = Byte(color.b * shade);
            pixel[3] = 255;
        }
    }
    _texture->MarkChanged();
}

VideoOwner::VideoOwner(std::unique_ptr<engine::MediaPlayer> player)
    : _player(std::move(player))
{
}

// Defined here because the header only forward-declares MediaPlayer, and unique_ptr needs the full
// type to delete it.
VideoOwner::~VideoOwner() = default;

void VideoOwner::OnCreate()
{
    _player->Subscribe(*this, [this](const engine::MediaEvent& event) {
        if (event.type == engine::MediaEventType::FirstFrameReady)
            engine::LogSink::Info(
                "[Demo] video shows " + std::to_string(event.width) + "x" + std::to_string(event.height));
        if (event.type == engine::MediaEventType::Error)
            engine::LogSink::Warning("[Demo] video failed; the view stays dark");
        if (event.type == engine::MediaEventType::Finished) {
            _player->Seek(0.0);
            _player->Play();
        }
    });
}

std::shared_ptr<engine::Texture> MakePanorama(int32_t width, int32_t height)
{
    auto texture = engine::Texture::Create(width, height, engine::TextureFormat::RGBA8, engine::Mipmaps::Yes);
    texture->setFilter(engine::FilterMode::Trilinear);
    texture->setWrap(engine::WrapMode::Repeat);
    auto pixels = texture->mutablePixels();
    for (int32_t y = 0; y < height; ++y) {
        const float latitude = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 180.0f - 90.0f;
        // Falls from 1 at the horizon to about 0.18 at the poles, so they never go black.
        const float light = 1.0f - std::fabs(latitude) / 110.0f;
        for (int32_t x = 0; x < width; ++x) {
            const float longitude = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 360.0f;
            engine::Color color = Hue(longitude / 360.0f);
            float shade = light;
            // Adding 90 keeps the operand positive. fmod keeps the sign of its operand, so a plain
            // latitude of -45 would give -15, pass the test and paint the southern half white.
            const bool grid = std::fmod(longitude, 30.0f) < 0.8f || std::fmod(latitude + 90.0f, 30.0f) < 0.8f;
            if (grid)
                shade = 1.0f;
            uint8_t* pixel = pixels.data()
                + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            pixel[0] = grid ? 255 : Byte(color.r * shade);
            pixel[1] = grid ? 255 : Byte(color.g * shade);
            pixel[2] = grid ? 255 : Byte(color.b * shade);
            pixel[3] = 255;
        }
    }
    texture->MarkChanged();
    return texture;
}

} // namespace demo

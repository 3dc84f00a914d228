/*
 * Turns finger gestures into the orientation and field of view of the 360-degree content camera.
 * Yaw and pitch are kept here as running totals and written to the camera as absolute angles, not
 * read back from it. OnStart connects the press tracking and the session events, and OnUpdate then
 * treats one finger as a turn and two as a zoom.
 */
#include "playback/ScreenCameraRotator.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "foundation/Events.h"
#include "playback/ModelManager.h"
#include "toolkit/UiEvents.h"

#include <algorithm>
#include <cmath>

namespace podium {

// The share of the range is clamped before 0.5 is added, so the result stays within 0.5 to 1.5 for
// a field of view outside the limits too. At 65 degrees it is 55 / 110 + 0.5 = 1.0, at the default
// 90 about 1.23.
float ScreenCameraRotator::ZoomFactor(float fieldOfView)
{
    return std::clamp((fieldOfView - MinFieldOfView) / (MaxFieldOfView - MinFieldOfView), 0.0f, 1.0f) + 0.5f;
}

void ScreenCameraRotator::ResetView()
{
    // The totals are cleared along with the camera; otherwise the next drag would continue from
    // the old angles and the view would jump.
    _camYaw = 0.0f;
    _camPitch = 0.0f;
    if (auto* camera = cameraScreens.get()) {
        camera->transform().setLocalRotation(engine::Quat::Identity());
        camera->setFovY(DefaultFieldOfView);
    }
}

void ScreenCameraRotator::OnStart()
{
    if (auto* events = screenEvents.get())
        _screenTouch.Listen(*events, *this);
    Events::Session::LoadPlaylist().Listen(*this, [this](const PlaylistPtr&) { ResetView(); });
    Events::Session::StopPlaylist().Listen(*this, [this] { ResetView(); });
    Events::Session::PlayContent().Listen(*this, [this](const PlaylistContentItemPtr&) { ResetView(); });
    Events::Session::StopContent().Listen(*this, [this] { ResetView(); });
    Events::Session::ImagesLoaded().Listen(*this, [this] { ResetView(); });
}

void ScreenCameraRotator::OnUpdate()
{
    engine::Camera* camera = cameraScreens.get();
    const engine::MeshRenderer* screen = rendererScreen360.get();
    const ModelManager* models = modelManager.get();
    if (!_screenTouch.touched() || !camera || !screen || !screen->enabled() || (models && models->isLoaded()))
        return;
    const int32_t fingers = engine::Gestures::FingerCount();
    const float dt = engine::Time::gameDelta();
    if (fingers == 1) {
        const engine::Vec3 delta = _screenTouch.TakeDelta();
        const float factor = ZoomFactor(camera->fovY());
        // With speed 10, a 0.02 s frame and a 90-degree view, a drag of 20 to the right changes
        // the yaw by about -4.9.
        _camYaw -= delta.x * screenRotateSpeed * dt * factor;
        _camPitch += factor * delta.y * screenRotateSpeed * dt;
        if (_camPitch > 180.0f)
            _camPitch -= 360.0f;
        _camPitch = std::clamp(_camPitch, -90.0f, 90.0f);
        camera->transform().setEuler({ _camPitch, _camYaw, 0.0f });
        return;
    }
    if (fingers == 2) {
        const float pinch = engine::Gestures::PinchFactor(screenScaleSensitivity);
        if (pinch == 1.0f)
            return;
        // A factor above 1 narrows the view: at sensitivity 0.5 a pinch of 1.21 divides 90 by 1.1,
        // giving about 81.8.
        const float fieldOfView = camera->fovY() / std::pow(pinch, screenScaleSensitivity);
        camera->setFovY(std::clamp(fieldOfView, MinFieldOfView, MaxFieldOfView));
    }
}

} // namespace podium

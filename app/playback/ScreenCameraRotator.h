#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/render/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "playback/Fwd.h"
#include "playback/ScreenTouch.h"
#include "toolkit/Fwd.h"

namespace podium {

// Lets the presenter look around inside 360-degree content: one finger turns the content camera, two
// pinch its field of view. It acts only while the screen area is pressed, the 360-degree screen is shown
// and no model is loaded, and puts the view back to straight ahead whenever the session moves on.
// Main thread only.
class ScreenCameraRotator : public SmartBehaviour {
public:
    static constexpr float MinFieldOfView = 10.0f;
    static constexpr float MaxFieldOfView = 120.0f;
    static constexpr float DefaultFieldOfView = 90.0f;

    // --- Scene references and tunables.
    engine::Ref<engine::Camera> cameraScreens;
    engine::Ref<UiEvents> screenEvents;
    engine::Ref<engine::MeshRenderer> rendererScreen360;
    engine::Ref<ModelManager> modelManager;
    float screenRotateSpeed { 10.0f };
    float screenScaleSensitivity { 0.5f };

    void ResetView();

    // The turn-rate factor at a field of view: 0.5 at 10 degrees up to 1.5 at 120.
    static float ZoomFactor(float fieldOfView);

    float camYaw() const { return _camYaw; }
    float camPitch() const { return _camPitch; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    ScreenTouch _screenTouch;
    float _camYaw { 0.0f };
    float _camPitch { 0.0f };
};

} // namespace podium

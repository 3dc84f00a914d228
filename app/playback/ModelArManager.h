#pragma once

#include "engine/ar/ArRayCaster.h"
#include "engine/ar/ArTracker.h"
#include "engine/ar/Fwd.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/render/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "playback/Fwd.h"
#include "toolkit/Fwd.h"

#include <functional>
#include <vector>

namespace podium {

// Puts the model of the model view onto a surface the device's camera sees. While a place is sought a
// placer marks the detected plane under the screen centre; placing moves the model there, after which one
// finger turns it about its vertical axis and two scale it; replacing picks it up again and closing puts
// it back into the model view's rig. The AR session runs only while the AR view is open. Nothing of this
// reaches the viewer. Main thread only.
class ModelArManager : public SmartBehaviour {
public:
    // --- Scene references.
    engine::Ref<engine::ArPlanes> planeManager;
    engine::Ref<engine::ArRayCaster> raycastManager;
    engine::Ref<ModelManager> modelManager;
    engine::Ref<engine::Transform> transCamera;
    engine::Ref<engine::Transform> transPlacer;
    engine::Ref<engine::Transform> transParent;
    engine::Ref<engine::ShadowProjector> shadowProjector;
    std::function<void()> drawTargetObjectShadow;
    engine::Ref<UiCanvas> canvasAr;
    engine::Ref<UiCanvas> canvasSession;
    engine::Ref<engine::SceneObject> goButtonAr;
    engine::Ref<engine::SceneObject> goAr;
    engine::Ref<engine::SceneObject> goEnv;
    engine::Ref<engine::SceneObject> goUiBack;
    engine::Ref<engine::SceneObject> goFullscreen;
    engine::Ref<engine::SceneObject> goTip;
    engine::Ref<engine::SceneObject> goButtonPlace;
    engine::Ref<engine::SceneObject> goButtonReplace;
    engine::Ref<engine::SceneObject> goAnimations;
    engine::Ref<UiToggle> toggleAnimations;
    engine::Ref<UiToggleGroup> toggleGroupAnimations;

    // --- Tunables.
    float rotateSpeed { 10.0f };
    float scaleSensitivity { 1.0f };

    void PlaceObject();
    void Replace();
    void ResetAnimations();
    void UpdateUi();
    void ShowPlanes(bool show);
    bool Raycast(engine::Vec2 screenPosition, engine::ArHit& hit);
    void SetModelParentParent(engine::Transform& parent);
    void OnArState(engine::ArState state);

    bool placed() const { return _placed; }
    bool hitted() const { return _hitted; }
    engine::Vec2 screenCenter() const { return _screenCenter; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::Routine StartSession();
    void Enter();
    void Leave();
    // The AR view's canvas and objects, or the session's.
    void ShowArView(bool ar);
    void SetPlaneDetection(bool on);
    void UpdateScreenCenter();
    engine::Vec3 CameraFlatForward() const;

    engine::ArState _arSessionStatePrev { engine::ArState::None };
    std::vector<engine::ArHit> _hits;
    engine::Vec2 _screenCenter;
    engine::ArHit _lastHitPose;
    bool _hitted { false };
    bool _placed { false };
};

} // namespace podium

/*
 * Runs the AR view as a small state machine around `_placed` and `_hitted`. Enter opens it and
 * enables the per-frame step, which casts a ray from the screen centre until PlaceObject fixes the
 * model at the last hit; after that the same step turns gestures into rotation and scale. Replace
 * goes back to seeking, and Leave returns the model to the rig of ModelManager. The model itself
 * is never copied: its parent transform is moved between that rig and `transParent`.
 */
#include "playback/ModelArManager.h"

#include "engine/ar/ArPlanes.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShadowProjector.h"
#include "foundation/Log.h"
#include "playback/FullscreenHandler.h"
#include "playback/MainCamera.h"
#include "playback/ModelAnimator.h"
#include "playback/ModelManager.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiToggle.h"
#include "toolkit/UiToggleGroup.h"

#include <algorithm>
#include <cmath>

namespace podium {

namespace {

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (auto* target = object.get())
        target->setActive(active);
}

void SetShown(const engine::Ref<UiCanvas>& canvas, bool shown)
{
    auto* target = canvas.get();
    if (!target)
        return;
    if (shown)
        target->Show();
    else
        target->Hide();
}

// None counts as checking too, so the wait in StartSession does not end before a first answer is
// there.
bool IsChecking(engine::ArState state)
{
    return state == engine::ArState::None || state == engine::ArState::Checking;
}

} // namespace

void ModelArManager::OnStart()
{
    // The per-frame step runs only while the AR view is open.
    setEnabled(false);
    StartRoutine(StartSession());
}

// Handlers are registered before the wait, so state changes during the availability check already
// reach OnArState. The entry button is hidden only if the answer is Unsupported.
engine::Routine ModelArManager::StartSession()
{
    UpdateScreenCenter();
    engine::ArTracker::changed().Subscribe(*this, [this](engine::ArState state) { OnArState(state); });
    UiButtons::OnClick(*this, "AR_START", [this](const UserValue&) { Enter(); });
    UiButtons::OnClick(*this, "AR_CLOSE", [this](const UserValue&) { Leave(); });
    UiButtons::OnClick(*this, "AR_PLACE", [this](const UserValue&) {
        SetPlaneDetection(false);
        ShowPlanes(false);
        PlaceObject();
    });
    UiButtons::OnClick(*this, "AR_REPLACE", [this](const UserValue&) { Replace(); });
    UpdateUi();
    if (IsChecking(engine::ArTracker::state())) {
        engine::ArTracker::CheckAvailability();
        co_await engine::WaitFor([] { return !IsChecking(engine::ArTracker::state()); });
    }
    if (engine::ArTracker::state() == engine::ArState::Unsupported) {
        if (Log::canInfo)
            Log::Info("[ModelArManager] AR Unsupported");
        SetActive(goButtonAr, false);
    } else if (Log::canInfo) {
        Log::Info("[ModelArManager] AR Supported");
    }
}

void ModelArManager::UpdateScreenCenter()
{
    // The halves are whole pixels: a width of 1081 gives 540.
    _screenCenter = { static_cast<float>(engine::Screen::width() / 2), static_cast<float>(engine::Screen::height() / 2) };
}

engine::Vec3 ModelArManager::CameraFlatForward() const
{
    const engine::Transform* camera = transCamera.get();
    return camera ? FlatForward(*camera) : engine::Vec3 {};
}

void ModelArManager::SetPlaneDetection(bool on)
{
    if (auto* planes = planeManager.get())
        planes->setEnabled(on);
}

void ModelArManager::ShowArView(bool ar)
{
    SetShown(canvasSession, !ar);
    SetShown(canvasAr, ar);
    SetActive(goAr, ar);
    SetActive(goEnv, !ar);
    SetActive(goUiBack, !ar);
    SetActive(goFullscreen, !ar);
}

// Full screen is left through its own exit button first, so whatever listens to that button takes
// part. The AR parent stays hidden until PlaceObject has given it a position.
void ModelArManager::Enter()
{
    if (auto* fullscreen = engine::FindFirst<FullscreenHandler>(engine::Inactive::Include)) {
        if (auto* exit = fullscreen->buttonFullscreenExit.get())
            exit->Click();
    }
    ShowArView(true);
    if (auto* parent = transParent.get())
        parent->sceneObject().setActive(false);
    _placed = false;
    engine::ArTracker::setEnabled(true);
    setEnabled(true);
}

void ModelArManager::Leave()
{
    ShowArView(false);
    setEnabled(false);
    // Has to come before the model is moved back, because the animator is looked up under the AR
    // parent.
    ResetAnimations();
    if (auto* models = modelManager.get()) {
        // Hanging the model's parent under the rig's scale transform also resets its local pose,
        // which drops the height offset added by PlaceObject.
        if (auto* scale = models->transScale.get())
            SetModelParentParent(*scale);
    }
    _placed = false;
    SetPlaneDetection(false);
    ShowPlanes(false);
    engine::ArTracker::setEnabled(false);
}

void ModelArManager::OnArState(engine::ArState state)
{
    if (Log::canDebug)
        Log::Debug(std::string("[ModelArManager] AR state [") + engine::Name(state) + "]");
    // Acts only on the change into Tracking, so a repeated Tracking report does not switch the
    // planes on again.
    if (state == engine::ArState::Tracking && _arSessionStatePrev != engine::ArState::Tracking) {
        SetPlaneDetection(true);
        ShowPlanes(true);
    }
    _arSessionStatePrev = state;
}

// Reaches the planes known at the time of the call; entries whose plane has gone are skipped.
void ModelArManager::ShowPlanes(bool show)
{
    auto* planes = planeManager.get();
    if (!planes)
        return;
    for (const auto& plane : planes->planes()) {
        engine::ArPlane* target = plane.get();
        if (!target)
            continue;
        if (auto* visual = target->GetComponent<engine::PlaneVisual>())
            visual->setEnabled(show);
        if (auto* renderer = target->GetComponent<engine::MeshRenderer>())
            renderer->setEnabled(show);
    }
}

// The first hit in the list is the one used. A miss clears `hit` and `_hitted` but leaves
// `_lastHitPose` alone, which is why PlaceObject checks `_hitted` before reading it.
bool ModelArManager::Raycast(engine::Vec2 screenPosition, engine::ArHit& hit)
{
    _hits.clear();
    const auto* caster = raycastManager.get();
    _hitted = caster && caster->RayCast(screenPosition, _hits, engine::ArHitFilter::InsidePolygon) && !_hits.empty();
    if (_hitted) {
        _lastHitPose = _hits.front();
        hit = _lastHitPose;
    } else {
        hit = {};
    }
    return _hitted;
}

// Exactly one of the tip, the place button and the replace button is on: the tip without a hit,
// the place button with one, the replace button once placed.
void ModelArManager::UpdateUi()
{
    SetActive(goTip, !_placed && !_hitted);
    SetActive(goButtonPlace, !_placed && _hitted);
    SetActive(goButtonReplace, _placed);
    SetActive(goAnimations, _placed);
}

void ModelArManager::OnUpdate()
{
    if (canvasAr && canvasAr->isShowed() && engine::Input::keyPressed(engine::Key::Escape)) {
        // Escape takes the same path as the close button. If Leave has run by the time Send
        // returns, this component is disabled and the rest of the step is skipped.
        UiButtons::Send("AR_CLOSE", UiButtons::EventType::CLICK);
        if (!enabled())
            return;
    }
    UpdateUi();
    // The centre follows rotations and window resizes.
    UpdateScreenCenter();
    engine::ArHit hit;
    engine::Transform* placer = transPlacer.get();
    // Once placed, no ray is cast, so `_hitted` and the last pose keep their values and the placer
    // falls to the branch that hides it.
    if (!_placed && Raycast(_screenCenter, hit)) {
        if (placer) {
            placer->sceneObject().setActive(true);
            placer->setPosition(hit.pose.position);
            placer->setRotation(hit.pose.rotation);
        }
    } else if (placer) {
        placer->sceneObject().setActive(false);
    }
    if (!_placed)
        return;
    engine::Transform* parent = transParent.get();
    if (!parent)
        return;
    const int32_t fingers = engine::Gestures::FingerCount();
    if (fingers == 2) {
        // With a sensitivity of 1, a pinch factor of 1.5 on a scale of 2 gives 3. The x scale
        // stands for all three axes, as they are written together, and the result stays within 0.1
        // and 10.
        const float scale = std::clamp(
            std::pow(engine::Gestures::PinchFactor(), scaleSensitivity) * parent->localScale().x, 0.1f, 10.0f);
        parent->setLocalScale({ scale, scale, scale });
        if (auto* projector = shadowProjector.get())
            projector->setSize(scale);
    } else if (fingers == 1) {
        const float dx = engine::Gestures::PanDelta().x;
        // A drag of 5 at speed 10 with a frame time of 0.02 turns by -1. The axis is the parent's
        // own up, which PlaceObject took from the surface.
        parent->Rotate(engine::Vec3::Up(), -dx * rotateSpeed * engine::Time::gameDelta(), engine::Space::Self);
    } else {
        return;
    }
    // Reached only after a one or two finger gesture; other finger counts return above.
    engine::Physics::Sync();
}

// Does nothing without a current hit, so `_placed` cannot become true without a pose to use.
void ModelArManager::PlaceObject()
{
    engine::Transform* parent = transParent.get();
    if (!_hitted || !parent)
        return;
    _placed = true;
    parent->setPosition(_lastHitPose.pose.position);
    // Up comes from the surface and forward from the level camera direction, in this order, so the
    // forward set last has the final say on the rotation.
    parent->setUp(_lastHitPose.pose.rotation * engine::Vec3::Up());
    parent->setForward(CameraFlatForward());
    // Resets the local position of the model's parent, so the height offset below must follow it.
    SetModelParentParent(*parent);
    if (auto* models = modelManager.get()) {
        engine::Transform* modelParent = models->transParent.get();
        engine::Transform* floor = models->transFloor.get();
        // ModelManager puts the floor half the model's height below its centre. A floor at -0.4
        // therefore lifts the model by 0.4, and its underside rather than its centre meets the
        // surface.
        if (modelParent && floor)
            modelParent->setLocalPosition(engine::Vec3::Up() * -floor->localPosition().y);
    }
    // Starts from the placer's scale, so a pinch made on an earlier placement does not carry over.
    if (const engine::Transform* placer = transPlacer.get())
        parent->setLocalScale(placer->localScale());
    if (auto* projector = shadowProjector.get())
        projector->setSize(parent->localScale().x);
    parent->sceneObject().setActive(true);
    if (drawTargetObjectShadow)
        drawTargetObjectShadow();
}

// Keeps no world pose: the model's parent takes a fixed local pose under its new parent, whatever
// it had before. The half turn applies in the AR view and in the rig alike, as both go through
// here.
void ModelArManager::SetModelParentParent(engine::Transform& parent)
{
    auto* models = modelManager.get();
    engine::Transform* modelParent = models ? models->transParent.get() : nullptr;
    if (!modelParent)
        return;
    modelParent->SetParent(&parent, engine::KeepWorld::No);
    modelParent->setLocalPosition({});
    modelParent->setLocalEuler({ 0.0f, 180.0f, 0.0f });
    modelParent->setLocalScale({ 1.0f, 1.0f, 1.0f });
}

// The model stays under the hidden AR parent while a new place is sought. Clearing `_placed` lets
// OnUpdate cast rays again.
void ModelArManager::Replace()
{
    ResetAnimations();
    SetPlaneDetection(true);
    ShowPlanes(true);
    if (auto* parent = transParent.get())
        parent->sceneObject().setActive(false);
    _placed = false;
}

void ModelArManager::ResetAnimations()
{
    ResetModelAnimations(toggleGroupAnimations.get(), toggleAnimations.get(), transParent.get());
}

} // namespace podium

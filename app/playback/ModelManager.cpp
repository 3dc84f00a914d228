/*
 * Loads one model at a time, fits it into a rig of nested transforms and lets touch or the mouse
 * wheel move, turn and scale that rig. Load clears the old model and starts the importer, whose
 * callbacks come back here; OnMaterialsLoad takes over the finished root, PlaceObject fits it and
 * builds its pins and animation entries, and then the completion handlers run. Results can arrive
 * after a newer Load, so the callbacks compare their file name with the current one through
 * IsStale. The user's gestures change the rig and not the model, so ResetView can restore the
 * item's stored view without loading again.
 */
#include "playback/ModelManager.h"

#include "content/model/ContentItem.h"
#include "content/crypto/Cryptor.h"
#include "content/model/Playlist.h"
#include "engine/core/ExceptionText.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ShadowProjector.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "link/NetMessageSystem.h"
#include "playback/BoundingBox.h"
#include "playback/FullscreenHandler.h"
#include "playback/ModelAnimator.h"
#include "playback/ModelPin.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiEvents.h"
#include "toolkit/UiToggle.h"
#include "toolkit/UiToggleGroup.h"
#include "toolkit/UiToggles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace podium {

namespace {

constexpr float ModelFieldOfView = 60.0f;
constexpr float MinScale = 0.1f;
constexpr float MaxScale = 10.0f;

engine::Vec3 Uniform(float value)
{
    return { value, value, value };
}

// The importer makes files left-handed by mirroring z, where catalogues were authored for a mirror of x:
// the two differ by half a turn about the up axis. Turning the model's root by it puts the model's front
// towards the camera and its pins where their authors placed them.
engine::Quat ImportedFacing()
{
    return engine::Quat::FromEuler(0.0f, 180.0f, 0.0f);
}

// The inner exception is preferred where there is one, with the importer's own message as the
// fallback.
std::string InnerMessage(const engine::ImportError& error)
{
    if (error.inner)
        return engine::ExceptionText(error.inner);
    return error.message;
}

// An empty reference is skipped, so a scene may leave such an object out.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (auto* target = object.get())
        target->setActive(active);
}

void SetToggleShown(const engine::Ref<UiToggle>& toggle, bool shown)
{
    if (auto* target = toggle.get())
        target->sceneObject().setActive(shown);
}

} // namespace

void ModelManager::OnCreate()
{
    if (auto* projector = shadowProjector.get())
        projector->transform().setLocalPosition(engine::Vec3::Back() * size);

    if (auto* events = screenEvents.get())
        _screenTouch.Listen(*events, *this);

    // Entry 0 belongs to the view itself. Load keeps this entry and drops the rest, so it has to
    // be in place before the first Load.
    _onComplete.clear();
    _onComplete.push_back([this](engine::SceneObject&) { ShowControls(); });

    Events::Session::LoadPlaylist().Listen(*this, [this](const PlaylistPtr& playlist) {
        // Only a playlist that uses its environment for content turns the projector off; a null
        // playlist leaves it on.
        if (auto* projector = shadowProjector.get())
            projector->setEnabled(!(playlist && playlist->useEnvironmentForContent));
    });
    UiButtons::OnClick(*this, "MODEL_RESET_VIEW", [this](const UserValue&) { ResetView(); });
    // In full screen the list moves right to 160 and reaches up to 20 from the top; leaving it
    // brings back 20 and 160.
    UiButtons::OnClick(*this, "FULLSCREEN", [this](const UserValue&) { LayOutAnimations({ 0.0f, -20.0f }, 160.0f); });
    UiButtons::OnClick(
        *this, "FULLSCREEN_EXIT", [this](const UserValue&) { LayOutAnimations({ 0.0f, -160.0f }, 20.0f); });
    UiToggles::Listen(*this, "MODEL_ANIMATION", UiToggles::EventType::ON, [this](const UserValue& value) {
        auto* model = _model.get();
        auto* animator = model ? model->GetComponent<ModelAnimator>() : nullptr;
        // A value that holds no integer gives null here, and the event is ignored.
        const int32_t* index = IntValue(value);
        if (animator && index)
            animator->Play(*index);
    });
    UiToggles::Listen(*this, "MODEL_ANIMATION", UiToggles::EventType::OFF, [this](const UserValue&) {
        auto* model = _model.get();
        if (auto* animator = model ? model->GetComponent<ModelAnimator>() : nullptr)
            animator->Stop();
    });
    UiButtons::OnClick(*this, "AR_START", [this](const UserValue&) { ResetAnimations(); });
}

// The horizontal position and the width of 300 are set after the offsets, so they override what
// the offsets gave horizontally. The vertical extent comes from the offsets alone.
void ModelManager::LayOutAnimations(engine::Vec2 offsetMax, float x)
{
    auto* rect = rectAnimationsScroll.get();
    if (!rect)
        return;
    rect->setOffsetMin({ 0.0f, 20.0f });
    rect->setOffsetMax(offsetMax);
    rect->setAnchoredPosition({ x, rect->anchoredPosition().y });
    rect->SetSizeKeepingAnchors(engine::Axis::Horizontal, 300.0f);
}

void ModelManager::ShowControls()
{
    SetActive(goEnv, true);
    SetActive(goUi, true);
}

// Replaces whatever is shown or still loading. The outcome arrives through the callbacks:
// `onComplete` with the placed model, or `onError` with a text. For an enciphered file the bytes
// are deciphered in memory here, before the importer starts.
void ModelManager::Load(std::shared_ptr<ContentItem> item, const std::string& path, bool crypted,
    std::function<void(float)> onProgress, std::function<void(engine::SceneObject&)> onComplete,
    std::function<void(const std::string&)> onError)
{
    // Set before the cleanup and cleared once the new path is stored, so a result that arrived in
    // between would be destroyed rather than placed.
    _aborted = true;
    // Runs while `_contentItem` is still the previous item, so the rig returns to that item's view
    // for now. PlaceObject applies the new one when the model is there.
    Destroy();

    _contentItem = std::move(item);
    _onError = std::move(onError);
    _onProgress = std::move(onProgress);
    _onComplete.resize(1); // the view's own step stays first
    if (onComplete)
        _onComplete.push_back(std::move(onComplete));

    _loadingPath = path;
    _aborted = false;

    // The toggles are put off without notice, so closing the animation lists for a new load is not
    // published as a user's action. They stay hidden until PlaceObject finds clips.
    if (auto* toggle = toggleAnimations.get())
        toggle->Set(false, /*notify=*/false);
    if (auto* toggle = toggleAnimationsAr.get())
        toggle->Set(false, /*notify=*/false);
    SetToggleShown(toggleAnimations, false);
    SetToggleShown(toggleAnimationsAr, false);

    // Built on the first load and used again for later ones.
    if (!_assetLoaderOptions) {
        _assetLoaderOptions.emplace();
        _assetLoaderOptions->detectTransparency = false;
        _assetLoaderOptions->makeColliders = true;
    }

    engine::ImportCallbacks callbacks;
    callbacks.progress = [this](const engine::ImportContext& context, float progress) { OnProgress(context, progress); };
    callbacks.loaded = [this](const engine::ImportContext& context) { OnLoad(context); };
    callbacks.materialsReady = [this](const engine::ImportContext& context) { OnMaterialsLoad(context); };
    callbacks.failed = [this](const engine::ImportError& error) { OnError(error); };
    // The callbacks above capture a bare `this`; the owner gives the importer a reference to the
    // object they depend on.
    callbacks.owner = engine::Ref<engine::Object>(*this);

    std::any userData = _contentItem;
    if (!crypted) {
        engine::ModelImporter::Instance().LoadFromFile(
            path, *_assetLoaderOptions, std::move(userData), std::move(callbacks));
        return;
    }
    // The key text comes from the item's model data. Without an item, its data or a key text,
    // `meta` is empty and the load fails without the file being read.
    const ContentDataModel* data = _contentItem ? _contentItem->model() : nullptr;
    const std::string meta = data && data->meta ? *data->meta : std::string();
    std::optional<Cryptor::Bytes> bytes;
    if (!meta.empty())
        bytes = Cryptor::DecryptZip(path, meta);
    if (!bytes || bytes->empty()) {
        FailLoad(meta.empty() ? "The model has no key" : "The model file cannot be read or deciphered");
        return;
    }
    // The importer gets the extension without its dot, so "chair.glb" gives "glb". A path without
    // an extension gives an empty text.
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    // The path goes along although the bytes are already in memory, because the callbacks identify
    // their load by file name.
    engine::ModelImporter::Instance().LoadFromMemory(std::move(*bytes), path, extension, *_assetLoaderOptions,
        std::move(userData), std::move(callbacks));
}

void ModelManager::FailLoad(const std::string& message)
{
    if (Log::canError)
        Log::Error(fmt::format("[ModelManager] An error occurred while loading model [{0}]", message));
    // The error is handed to Invoke rather than reported from inside Load. The path is captured by
    // value, so if another file has been asked for by then, the message is dropped.
    Invoke("ModelLoadFailed", 0.0f, [this, path = _loadingPath, message] {
        if (IsStale(path) || !_onError)
            return;
        // Called through a copy, because the callback may start a new Load, which replaces
        // `_onError` while it is still running.
        auto onError = _onError;
        onError(message);
    });
}

void ModelManager::OnProgress(const engine::ImportContext& context, float progress)
{
    if (IsStale(context.fileName))
        return;
    if (Log::canTrace)
        Log::Trace(fmt::format("[ModelManager] Loading model [{0:.2f} %]...", progress * 100.0f));
    if (_onProgress)
        _onProgress(progress);
}

void ModelManager::OnLoad(const engine::ImportContext& context)
{
    if (IsStale(context.fileName))
        return;
    if (Log::canDebug)
        Log::Debug("[ModelManager] Model loaded. Loading materials...");
}

// The point where this class becomes responsible for the imported root: it is either kept in
// `_model` or destroyed here, also when it belongs to an outdated load.
void ModelManager::OnMaterialsLoad(const engine::ImportContext& context)
{
    engine::SceneObject* root = context.root.get();
    if (IsStale(context.fileName)) {
        if (Log::canDebug)
            Log::Debug("[ModelManager] Previous model loaded, destroying");
        if (root)
            engine::Destroy(*root);
        return;
    }
    if (!root)
        return;
    // Two loads of the same file both count as current: only the later result is kept.
    if (auto* previous = _model.get(); previous && previous != root)
        engine::Destroy(*previous);
    _model = engine::Ref<engine::SceneObject>(*root);
    if (Log::canDebug)
        Log::Debug(fmt::format("[ModelManager] Materials loaded. Model fully loaded [{0}]", root->name()));
    // `_model` is assigned before this check so that Destroy finds the new root and removes it.
    if (_aborted) {
        Destroy();
        return;
    }
    PlaceObject();
    // A copy is walked because a handler may call Load, which changes `_onComplete`. The model is
    // looked up again for every handler, so once one of them has destroyed it, the remaining ones
    // are not called.
    const auto handlers = _onComplete;
    for (const auto& handler : handlers) {
        if (auto* model = _model.get())
            handler(*model);
    }
}

void ModelManager::OnError(const engine::ImportError& error)
{
    // An error without a context cannot be matched to a file, so it is treated as belonging to the
    // current load.
    if (error.context && IsStale(error.context->fileName))
        return;
    const std::string message = InnerMessage(error);
    if (Log::canError)
        Log::Error(fmt::format("[ModelManager] An error occurred while loading model [{0}]", message));
    if (_onError)
        _onError(message);
}

// Works in a fixed order: neutral rig, fit of the model, camera and floor from the fitted box,
// pins, animation entries, and the item's stored view last. Without a model, a parent or a root
// transform nothing is placed.
void ModelManager::PlaceObject()
{
    engine::SceneObject* model = _model.get();
    engine::Transform* parent = transParent.get();
    engine::Transform* root = transRoot.get();
    if (!model || !parent || !root)
        return;
    // The box is measured in world space, so a zoom or turn left in the rig would distort the fit.
    // InitTransform brings the stored view in at the end.
    ResetTransform();
    engine::Transform& modelTransform = model->transform();
    modelTransform.SetParent(parent, engine::KeepWorld::No);
    modelTransform.setLocalRotation(ImportedFacing());
    if (auto* view = camera.get())
        view->setFovY(ModelFieldOfView);

    // A bounding box component the model already has is used again; otherwise one is added.
    auto& box = model->GetComponent<BoundingBox>() ? *model->GetComponent<BoundingBox>()
                                                    : model->AddComponent<BoundingBox>();
    box.UpdateBox();
    float largest = 0.0f;
    if (box.hasBox()) {
        const engine::Vec3 local = box.local().size();
        // The longest side decides, which keeps the proportions and lets no side exceed `size`. A
        // model of 2 x 4 x 1 with a size of 2 is scaled by 0.5 to 1 x 2 x 0.5.
        largest = std::max({ std::abs(local.x), std::abs(local.y), std::abs(local.z) });
    }
    // Stands in for the real box when nothing can be measured, so the camera fit and the floor
    // below still get usable bounds.
    engine::Bounds world = engine::Bounds::FromCenterSize({}, Uniform(size));
    // Rules out a division by zero and a scale of zero from an infinite extent.
    if (largest > 0.0f && std::isfinite(largest)) {
        modelTransform.setLocalScale(Uniform(size / largest));
        // The box does not follow the transform by itself: it is updated after the scaling, to get
        // the centre, and once more after the move, to get the final bounds.
        box.UpdateBox();
        // The centre is taken in the parent's space, so the model sits centred on its parent wherever
        // the rig stands and however it is turned.
        modelTransform.setLocalPosition(
            modelTransform.localPosition() - parent->InverseTransformPoint(box.world().center));
        box.UpdateBox();
        world = box.world();
    } else {
        if (Log::canWarning)
            Log::Warning(fmt::format("[ModelManager] Model [{0}] has no measurable size, placed unscaled", model->name()));
        modelTransform.setLocalScale(Uniform(1.0f));
        modelTransform.setLocalPosition({});
    }
    // Fitted with the rig still neutral, so the item's stored zoom and offset show as changes from
    // this framing.
    if (auto* view = camera.get())
        Helpers::FitObjectToFov(*view, *root, world);
    // The model is centred, so half its height down is its underside. A height of 2 puts the floor
    // at -1.
    if (auto* floor = transFloor.get())
        floor->setLocalPosition(engine::Vec3::Down() * world.extents.y);
    if (drawTargetObjectShadow)
        drawTargetObjectShadow();

    if (const ContentDataModel* data = _contentItem ? _contentItem->model() : nullptr) {
        if (const ModelPin* source = pinTemplate.get()) {
            for (const ModelPinData& pinData : data->pins) {
                // Pins become children of the model's parent, beside the model. Their stored
                // positions thus count in the parent's space and are not multiplied by the model's
                // own scale, and Destroy has to remove them separately.
                ModelPin& pin = engine::Instantiate(*source, parent);
                pin.sceneObject().setActive(true);
                pin.transform().setLocalPosition(pinData.position);
                pin.transform().setLocalEuler(pinData.rotation);
                pin.Init(pinData.name.text());
            }
        }
    }

    auto& animator = model->AddComponent<ModelAnimator>();
    // Must come before clipNames, which is empty until Init has filled the clip list.
    animator.Init();
    const std::vector<std::string> names = animator.clipNames();
    if (const engine::SceneObject* entry = animationEntryTemplate.get()) {
        // The model view and the AR view have a list each, filled with the same entries; a missing
        // list is skipped.
        for (engine::Transform* list : { transAnimationsParent.get(), transAnimationsParentAr.get() }) {
            if (!list)
                continue;
            for (size_t index = 0; index < names.size(); ++index) {
                engine::SceneObject& copy = engine::Instantiate(*entry, list);
                copy.setActive(true);
                if (auto* caption = copy.FindInChildren<engine::Text>(engine::Inactive::Include))
                    caption->setText(names[index]);
                // The position in `names` is the index ModelAnimator::Play expects. It is stored
                // as int32_t, the type the MODEL_ANIMATION handler reads back.
                if (auto* toggle = copy.FindInChildren<UiToggle>(engine::Inactive::Include))
                    toggle->setUserValue(static_cast<int32_t>(index));
            }
        }
    }
    // A model without clips shows no way to open an animation list.
    SetToggleShown(toggleAnimations, !names.empty());
    SetToggleShown(toggleAnimationsAr, !names.empty());

    InitTransform();
}

// `scale` is relative to the rig; a scale of 1.5 with a size of 2 makes the projector 3 wide.
void ModelManager::SetShadowSize(float scale)
{
    if (auto* projector = shadowProjector.get())
        projector->setSize(scale * size);
}

// Brings the rig to its neutral pose without sending a message. Missing transforms are skipped one
// by one, unlike in InitTransform, which needs them all.
void ModelManager::ResetTransform()
{
    if (auto* move = transMove.get())
        move->setLocalPosition({});
    // The angles are kept apart from the transforms, and ApplyRotation rebuilds both rotations
    // from them. If they were not cleared as well, the next drag would jump back to the old pose.
    _rotX = 0.0f;
    _rotY = 0.0f;
    if (auto* pitch = transRotX.get())
        pitch->setLocalRotation(engine::Quat::Identity());
    if (auto* yaw = transRotY.get())
        yaw->setLocalRotation(engine::Quat::Identity());
    if (auto* scale = transScale.get()) {
        scale->setLocalScale(Uniform(1.0f));
        SetShadowSize(scale->localScale().x);
    }
}

// Applies the view stored with the item and sends it on. With no model data or with one rig
// transform missing it changes and sends nothing, which leaves the pose from ResetTransform.
void ModelManager::InitTransform()
{
    const ContentDataModel* data = _contentItem ? _contentItem->model() : nullptr;
    engine::Transform* move = transMove.get();
    engine::Transform* pitch = transRotX.get();
    engine::Transform* yaw = transRotY.get();
    engine::Transform* scale = transScale.get();
    if (!data || !move || !pitch || !yaw || !scale)
        return;
    move->setLocalPosition(data->position);
    _rotX = data->rotationX;
    _rotY = data->rotationY;
    pitch->setLocalEuler({ _rotX, 0.0f, 0.0f });
    yaw->setLocalEuler({ 0.0f, _rotY, 0.0f });
    scale->setLocalScale(Uniform(data->scale));
    SetShadowSize(data->scale);

    // The values are read back from the transforms just written. Of the position only x and y go
    // out, and one number stands for the uniform scale.
    NetMessageSystem::NetMessage::Send(std::make_shared<NetMessageSystem::ModelTransform>(pitch->localEuler().x,
        yaw->localEuler().y, move->localPosition().x, move->localPosition().y, scale->localScale().x));
}

void ModelManager::ResetView()
{
    ResetTransform();
    InitTransform();
}

void ModelManager::ResetAnimations()
{
    ResetModelAnimations(toggleGroupAnimations.get(), toggleAnimations.get(), transParent.get());
}

// Takes away the model and what PlaceObject built around it, then returns the rig to the current
// item's view. It also works when no model is there, as Load calls it before the first one.
void ModelManager::Destroy()
{
    // Nothing is left to show full screen: the window's layout comes back through the exit button, so
    // everything that follows the full screen hears of it.
    if (auto* fullscreen = fullscreenHandler.get(); fullscreen && fullscreen->isFullScreen()) {
        if (auto* exit = fullscreen->buttonFullscreenExit.get())
            exit->Click();
    }
    if (auto* model = _model.get())
        engine::Destroy(*model);
    // Cleared at once, so UpdateTouch and the animation handlers stop acting on the model from
    // here on.
    _model = {};
    SetActive(goEnv, false);
    SetActive(goUi, false);
    // Pins are not children of the model and do not go with it.
    if (auto* parent = transParent.get()) {
        for (ModelPin* pin : parent->sceneObject().FindAllInChildren<ModelPin>(engine::Inactive::Include))
            engine::Destroy(pin->sceneObject());
    }
    for (engine::Transform* list : { transAnimationsParent.get(), transAnimationsParentAr.get() }) {
        if (list)
            Helpers::DestroyChilds(*list);
    }
    ResetTransform();
    InitTransform();
}

void ModelManager::OnUpdate()
{
    UpdateTouch();
}

void ModelManager::ApplyScale(float pinch)
{
    engine::Transform* scale = transScale.get();
    if (!scale)
        return;
    // The new scale builds on the current one: with a sensitivity of 1, a pinch of 1.2 on 5 gives
    // 6, while a pinch of 3 would give 15 and is held at 10. The shadow takes the limited value.
    const float next = std::clamp(std::pow(pinch, scaleSensitivity) * scale->localScale().x, MinScale, MaxScale);
    scale->setLocalScale(Uniform(next));
    SetShadowSize(next);
}

void ModelManager::ApplyRotation()
{
    // An item may store a pitch as an angle above 180. Here 350 becomes -10; without this step the
    // clamp below would turn it into 90.
    if (_rotX > 180.0f)
        _rotX -= 360.0f;
    // The pitch stops at straight up and straight down, so the model cannot be tipped over. The
    // yaw has no limit.
    _rotX = std::clamp(_rotX, -90.0f, 90.0f);
    if (auto* pitch = transRotX.get())
        pitch->setLocalEuler({ _rotX, 0.0f, 0.0f });
    if (auto* yaw = transRotY.get())
        yaw->setLocalEuler({ 0.0f, _rotY, 0.0f });
}

void ModelManager::UpdateTouch()
{
    if (!_model)
        return;
    const float dt = engine::Time::gameDelta();
    // Without a touch on the screen area only the wheel path is open, and it changes nothing but
    // the scale.
    if (!_screenTouch.touched()) {
        // On the desktop the mouse wheel over the screen area pinches.
        const float wheel = engine::Input::wheelDelta().y;
        const auto* rect = rectScreen.get();
        if (!engine::Input::touchEnabled() && wheel != 0.0f && rect
            && engine::RectTransform::ContainsScreenPoint(*rect, engine::Input::mousePosition(), nullptr))
            ApplyScale(engine::Gestures::PinchFactor());
        return;
    }
    const int32_t fingers = engine::Gestures::FingerCount();
    if (fingers != 1 && fingers != 2)
        return;
    // Read once and shared by both branches, after other finger counts have returned.
    const engine::Vec3 delta = _screenTouch.TakeDelta();
    if (fingers == 2) {
        ApplyScale(engine::Gestures::PinchFactor());
        // The shift is made in world space, so the model follows the fingers in the same direction
        // however the rig is turned.
        if (auto* move = transMove.get())
            move->Translate({ delta.x * moveSpeed * dt, delta.y * moveSpeed * dt, 0.0f }, engine::Space::World);
    } else {
        // Vertical movement feeds the pitch and horizontal movement the yaw. With a speed of 10
        // and a frame time of 0.02, a delta of 20 adds 4 to the pitch before ApplyRotation limits
        // it.
        _rotX += delta.y * rotateSpeed * dt;
        _rotY -= delta.x * rotateSpeed * dt;
        ApplyRotation();
    }
    engine::Physics::Sync();
}

} // namespace podium

#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/model/ModelImporter.h"
#include "engine/render/Fwd.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "playback/Fwd.h"
#include "playback/IModelView.h"
#include "playback/ScreenTouch.h"
#include "toolkit/Fwd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace podium {

// The 3D model view of the presenter's device. It loads one model item's (enciphered) file through the
// engine's model importer, scales it to `size`, centres it, fits it into the model camera, adds the
// item's pins and the list of the model's clips, lets the presenter turn, scale and move it by touch, and
// tells the viewer the model's start pose. The rig is a chain of transforms built by the scene:
// root (distance from the camera) > yaw > pitch > move > scale > parent (model and pins).
//
// Main thread only: the importer's callbacks come on the main thread, and a callback of an earlier load
// (another file) is recognised by its file name and dropped.
class ModelManager
    : public SmartBehaviour
    , public IModelView {
public:
    // --- Scene references.
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::Transform> transRoot;
    engine::Ref<engine::Transform> transFloor;
    engine::Ref<engine::Transform> transParent;
    engine::Ref<engine::Transform> transRotX;
    engine::Ref<engine::Transform> transRotY;
    engine::Ref<engine::Transform> transMove;
    engine::Ref<engine::Transform> transScale;
    engine::Ref<engine::SceneObject> goEnv;
    engine::Ref<engine::ShadowProjector> shadowProjector;
    // Asked to redraw the projected shadow after each placement (the renderer draws none here).
    std::function<void()> drawTargetObjectShadow;
    engine::Ref<engine::SceneObject> goUi;
    engine::Ref<UiEvents> screenEvents;
    engine::Ref<engine::RectTransform> rectScreen;
    engine::Ref<ModelPin> pinTemplate;
    // One copy per clip; its first Text gets the clip's name and its UiToggle the clip's position.
    engine::Ref<engine::SceneObject> animationEntryTemplate;
    engine::Ref<engine::Transform> transAnimationsParent;
    engine::Ref<engine::Transform> transAnimationsParentAr;
    engine::Ref<UiToggleGroup> toggleGroupAnimations;
    engine::Ref<UiToggle> toggleAnimations;
    engine::Ref<UiToggle> toggleAnimationsAr;
    engine::Ref<engine::RectTransform> rectAnimationsScroll;
    // The full screen of the view's picture: an emptied view leaves it.
    engine::Ref<FullscreenHandler> fullscreenHandler;

    // --- Tunables.
    float size { 1.0f };
    float rotateSpeed { 30.0f };
    float moveSpeed { 30.0f };
    float scaleSensitivity { 1.0f };

    ModelManager() = default;
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    void Load(std::shared_ptr<ContentItem> item, const std::string& path, bool crypted,
        std::function<void(float)> onProgress, std::function<void(engine::SceneObject&)> onComplete,
        std::function<void(const std::string&)> onError) override;
    void Destroy() override;
    bool isLoaded() const override { return static_cast<bool>(_model); }

    void ResetView();
    void ResetTransform();
    void InitTransform();
    void ResetAnimations();
    void PlaceObject();
    void Abort() { _aborted = true; }

    void OnLoad(const engine::ImportContext& context);
    void OnMaterialsLoad(const engine::ImportContext& context);
    void OnProgress(const engine::ImportContext& context, float progress);
    void OnError(const engine::ImportError& error);

    engine::SceneObject* model() const { return _model.get(); }
    float rotX() const { return _rotX; }
    float rotY() const { return _rotY; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    bool IsStale(const std::string& fileName) const { return fileName != _loadingPath; }
    void ShowControls();
    void SetShadowSize(float scale);
    void UpdateTouch();
    void ApplyScale(float pinch);
    void ApplyRotation();
    // Reports a load that cannot reach the importer through the error handler, in the next frame as an
    // importer failure would be.
    void FailLoad(const std::string& message);
    void LayOutAnimations(engine::Vec2 offsetMax, float x);

    std::function<void(const std::string&)> _onError;
    std::function<void(float)> _onProgress;
    std::vector<std::function<void(engine::SceneObject&)>> _onComplete;
    std::shared_ptr<ContentItem> _contentItem;
    engine::Ref<engine::SceneObject> _model;
    std::optional<engine::ImportOptions> _assetLoaderOptions;
    bool _aborted { false };
    std::string _loadingPath;
    ScreenTouch _screenTouch;
    float _rotX { 0.0f };
    float _rotY { 0.0f };
};

} // namespace podium

#pragma once

#include "engine/core/Ref.h"

namespace engine {
class Camera;
class MeshRenderer;
class Scene;
class Transform;
} // namespace engine

namespace podium {

class FullscreenHandler;
class ModelArManager;
class ModelManager;
class ScreenCameraRotator;
class UiCanvas;

// The content screen's 3D side, built in code: the content camera at the centre of the 360-degree
// sphere, the model rig in front of it with its floor and shadow, the AR stand-in's objects, and in the
// UI the screen picture with the model view's controls, its animation lists, full screen and the AR
// panel. Main thread only, inside the main scene's builder.
class ModelView {
public:
    struct Parts {
        // The panel of the screen picture and the model view's controls; hidden until content shows.
        engine::Ref<UiCanvas> contentScreen;
        engine::Ref<engine::Camera> cameraScreens;
        engine::Ref<engine::MeshRenderer> rendererScreen360;
        engine::Ref<ModelManager> modelManager;
        engine::Ref<ModelArManager> arManager;
        engine::Ref<ScreenCameraRotator> rotator;
        engine::Ref<FullscreenHandler> fullscreen;
    };

    static Parts Build(engine::Scene& scene, engine::Transform& uiRoot);
};

} // namespace podium

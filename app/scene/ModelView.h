#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/render/Fwd.h"
#include "engine/ui/Fwd.h"
#include "playback/Fwd.h"
#include "scene/Fwd.h"
#include "toolkit/Fwd.h"

#include <cstdint>

namespace podium {

// The content screen's 3D side, built in code: the content camera at the centre of the 360-degree
// sphere, the model rig in front of it with its floor and shadow, the AR stand-in's objects, and in the
// UI the screen picture with the model view's controls, its animation lists, full screen and the AR
// panel. Main thread only, inside the main scene's builder.
class ModelView {
public:
    // The content player's screens, when the scene has a player: its camera inside the 360-degree sphere
    // (which the 360-degree view turns), the sphere's renderer and the pointer events of its picture.
    struct ContentScreens {
        engine::Ref<engine::Camera> camera;
        engine::Ref<engine::MeshRenderer> renderer360;
        engine::Ref<UiEvents> screenEvents;
        // The layers of the player's screens, which the model camera draws too.
        uint32_t screensLayers { 0 };
    };

    struct Parts {
        // The panel of the screen picture's full-screen place and, until a host takes it, of its place in
        // the window. Shown from the start; beside the player the picture shows only with a model.
        engine::Ref<UiCanvas> contentScreen;
        // The picture's place in the window (2:1 at the top of the panel): a screen with a media area
        // moves it there (SessionScreen::HostModelView).
        engine::Ref<engine::RectTransform> screenParent;
        // The camera the 360-degree view turns and its sphere: the player's, or the view's own without one.
        engine::Ref<engine::Camera> cameraScreens;
        engine::Ref<engine::MeshRenderer> rendererScreen360;
        // The camera that draws the model into the screen picture.
        engine::Ref<engine::Camera> modelCamera;
        engine::Ref<ModelManager> modelManager;
        engine::Ref<ModelArManager> arManager;
        engine::Ref<ScreenCameraRotator> rotator;
        engine::Ref<FullscreenHandler> fullscreen;
    };

    // Without the player's screens the view makes its own camera and sphere (tests, tools).
    static Parts Build(
        engine::Scene& scene, engine::Transform& uiRoot, const Look& look, const ContentScreens& player);
    static Parts Build(engine::Scene& scene, engine::Transform& uiRoot, const Look& look);
};

} // namespace podium

/*
 * Builds the model viewer in code: a camera with a nested transform rig, a pin template, a
 * simulated AR corner, the screen picture with its controls, and the components that run them. The
 * scene objects are made first and then handed over as Refs to FullscreenHandler, ModelManager,
 * ScreenCameraRotator and ModelArManager, which sit together on one logic object. A caller may
 * lend the player's camera, sphere and event surface; without the first two, the model camera and
 * a sphere made here stand in. Pieces of a later state (pins, AR, the full-screen exit, clip
 * lists) are made up front and start inactive.
 */
#include "scene/ModelView.h"

#include "engine/ar/ArPlanes.h"
#include "engine/ar/ArRayCaster.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShadowProjector.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "playback/CameraDistanceScaler.h"
#include "playback/FullscreenHandler.h"
#include "playback/LookAtCamera.h"
#include "playback/MainCamera.h"
#include "playback/ModelArManager.h"
#include "playback/ModelManager.h"
#include "playback/ModelPin.h"
#include "playback/ScreenCameraRotator.h"
#include "scene/SceneKit.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiEvents.h"
#include "toolkit/UiToggle.h"
#include "toolkit/UiToggleGroup.h"

namespace podium {

namespace {

using engine::Color;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;
using SceneKit::Fill;
using SceneKit::Place;
using SceneKit::RectOf;

// Accent colours the ring that marks the AR placement spot, Warm the point of a pin.
const Color Accent { 0.20f, 0.55f, 0.85f };
const Color Warm { 0.85f, 0.45f, 0.20f };
// The screen picture's height in the canvas's units: the full width of the portrait layout (540) at 2:1.
constexpr float ScreenHeight = 270.0f;

// A new material on each call, so recolouring one mesh later leaves the others as they are.
std::shared_ptr<engine::Material> Colored(engine::Shader shader, const Color& color)
{
    auto material = std::make_shared<engine::Material>(shader);
    material->setColor(color);
    return material;
}

// Both pointers are taken by value and moved into the renderer; a caller that wants to share a
// mesh or material between objects passes a copy and keeps its own.
engine::MeshRenderer& AddMesh(engine::SceneObject& object, std::shared_ptr<engine::Mesh> mesh,
    std::shared_ptr<engine::Material> material)
{
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.setMesh(std::move(mesh));
    renderer.setMaterial(std::move(material));
    return renderer;
}

// A palette toggle of a fixed size.
UiToggle& Toggle(engine::Transform& parent, const std::string& name, const std::string& caption, Vec2 size,
    const std::string& toggleId, const Look& look)
{
    // The caption's size follows the height: a 45-unit toggle gets 18, a 40-unit one 16. Position
    // is left to the caller: an opener is placed by hand, while a clip entry takes its place from
    // the list's column.
    UiToggle& toggle = SceneKit::Toggle(parent, name, toggleId, caption, size.y * 0.4f, look);
    RectOf(toggle.sceneObject()).setSizeDelta(size);
    return toggle;
}

// A palette button of a fixed size at a point of its parent.
UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption, Vec2 anchor,
    Vec2 offset, Vec2 size, const std::string& buttonId, const Look& look,
    SceneKit::ButtonStyle style = SceneKit::ButtonStyle::Secondary)
{
    // The caption takes 0.36 of the height, a little less than on a toggle: 16.2 for a 45-unit
    // button, 21.6 for a 60-unit one.
    UiButton& button = SceneKit::Button(parent, name, buttonId, caption, size.y * 0.36f, look, style);
    Place(button.sceneObject(), anchor, offset, size);
    return button;
}

// A list of clip toggles with its opening toggle; returns the list's content transform.
struct AnimationList {
    // The list's frame, which the opener shows and hides; the entries hang from `content` inside
    // it.
    Ref<engine::RectTransform> scroll;
    Ref<engine::Transform> content;
    Ref<UiToggleGroup> group;
    Ref<UiToggle> opener;
};

// Used twice, over the model picture and in the AR panel. `openerOffset` is measured from the
// parent's top left corner, while the list's own margins are the same in both places.
AnimationList BuildAnimationList(engine::Transform& parent, const std::string& name, Vec2 openerOffset, const Look& look)
{
    AnimationList list;
    // The name also makes the control id, so the two lists stay apart: "Animations_LIST" and
    // "AnimationsAr_LIST".
    UiToggle& opener = Toggle(parent, name + "Toggle", "Анимации", Vec2 { 130.0f, 45.0f }, name + "_LIST", look);
    Place(opener.sceneObject(), Vec2 { 0.0f, 1.0f }, openerOffset, Vec2 { 130.0f, 45.0f });

    engine::Image& scroll = engine::Factory::CreateImage(parent, name + "List", Vec2 { 300.0f, 400.0f });
    engine::RectTransform& rect = RectOf(scroll.sceneObject());
    // Pinned to the left edge and stretched over the parent's height, less 20 units at the bottom
    // and 160 at the top. In the 270-unit picture that leaves 90 units for the list; full screen
    // gives it much more.
    rect.setAnchors(Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 1.0f });
    rect.setPivot(Vec2 { 0.0f, 0.5f });
    rect.setOffsetMin(Vec2 { 0.0f, 20.0f });
    rect.setOffsetMax(Vec2 { 0.0f, -160.0f });
    // The two offsets have already fixed the vertical position: with the pivot at half height it
    // is (20 - 160) / 2 = -70. So y is read back and kept, and only x moves. The width comes last,
    // because the offsets above left it at zero; with the pivot on the left edge the list then
    // runs from x = 20 to 320.
    rect.setAnchoredPosition(Vec2 { 20.0f, rect.anchoredPosition().y });
    rect.SetSizeKeepingAnchors(engine::Axis::Horizontal, 300.0f);
    // The image is just a frame for the entries: fully transparent and not hit-testable, so a drag
    // that starts between two clips still reaches the picture behind it.
    scroll.setColor(Color { 0.0f, 0.0f, 0.0f, 0.0f });
    scroll.setHitTestable(false);

    engine::SceneObject& content = engine::CreateUiObject("Content", &scroll.transform());
    Fill(content);
    auto& column = content.AddComponent<engine::ColumnLayout>();
    column.setSpacing(6.0f);
    column.setControlWidth(true);
    // An entry keeps its own height (the template's is 40 units) and is stretched to the list's
    // width. With the height controlled here too, the size set on the template would no longer
    // decide.
    column.setControlHeight(false);
    column.setExpandWidth(true);
    column.setAlignment(engine::Alignment::UpperLeft);
    auto& group = content.AddComponent<UiToggleGroup>();
    // Lets the last clip be switched off as well, so the list may stand with nothing chosen.
    group.allowSwitchOff = true;

    // The opener drives the list's visibility, so the list starts hidden to match an opener that
    // is off. The opener is hidden too: a model without clips needs no list, and ModelManager
    // receives both openers.
    opener.objectsActiveToggledOn.push_back(Ref<engine::SceneObject>(scroll.sceneObject()));
    scroll.sceneObject().setActive(false);
    opener.sceneObject().setActive(false);

    list.scroll = Ref<engine::RectTransform>(rect);
    list.content = Ref<engine::Transform>(content.transform());
    list.group = Ref<UiToggleGroup>(group);
    list.opener = Ref<UiToggle>(opener);
    return list;
}

} // namespace

// Stands alone, without a player: the empty ContentScreens makes the full build fall back on its
// own camera and sphere.
ModelView::Parts ModelView::Build(engine::Scene& scene, engine::Transform& uiRoot, const Look& look)
{
    return Build(scene, uiRoot, look, ContentScreens {});
}

// The order matters: the 3D rig, the AR objects and the UI come first, since the components at the
// end take Refs to them. `player` may be empty or partly filled; see the two places below where
// its fields are tested.
ModelView::Parts ModelView::Build(
    engine::Scene& scene, engine::Transform& uiRoot, const Look& look, const ContentScreens& player)
{
    Parts parts;

    // --- The 3D side: the model camera looks along +Z from the origin at the rig in front of it.
    engine::SceneObject& screens = scene.CreateObject("ContentScreens");
    engine::SceneObject& cameraObject = scene.CreateObject("CameraScreens", &screens.transform());
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    // Starts at the rotator's own default angle, so the first view agrees with what
    // ScreenCameraRotator counts as the normal field of view.
    camera.setFovY(ScreenCameraRotator::DefaultFieldOfView);
    camera.setNear(0.05f);
    // It sees the player's screens as well, so the environment on the sphere surrounds the model.
    camera.setLayerMask(engine::AllLayers | player.screensLayers);
    camera.setBackgroundColor(Color { 0.13f, 0.14f, 0.18f });
    cameraObject.AddComponent<MainCamera>();
    parts.modelCamera = Ref<engine::Camera>(camera);

    // The camera and the sphere are taken as a pair. If either is missing both are replaced, so
    // the rotator never turns one view's camera while working on another view's sphere.
    const bool hasPlayer = player.camera && player.renderer360;
    if (hasPlayer) {
        parts.cameraScreens = player.camera;
        parts.rendererScreen360 = player.renderer360;
    } else {
        // The model camera now does both jobs. It stands at the origin, in the middle of the
        // sphere, whose faces are turned inwards to be visible from there. The renderer starts
        // disabled, which leaves the camera's plain background.
        parts.cameraScreens = Ref<engine::Camera>(camera);
        engine::SceneObject& sphere = scene.CreateObject("Screen360", &screens.transform());
        sphere.transform().setLocalScale(Vec3 { 20.0f, 20.0f, 20.0f });
        auto& sphereRenderer = AddMesh(sphere, engine::Mesh::Sphere(64, engine::SphereFaces::InsideOut),
            Colored(engine::Shader::Unlit, Color::White()));
        sphereRenderer.setEnabled(false);
        parts.rendererScreen360 = Ref<engine::MeshRenderer>(sphereRenderer);
    }

    // One node for each kind of change, so ModelManager can set a turn, a shift or a size without
    // unpicking the others. The nesting decides how they combine: the Y turn is outermost and
    // stays about the root's upright axis, a move is measured along the already turned axes, and
    // scaling lies inside the move, so a shift of 1 stays 1 at any model size.
    engine::SceneObject& root = scene.CreateObject("ModelRoot", &screens.transform());
    engine::SceneObject& rotY = scene.CreateObject("ModelRotY", &root.transform());
    engine::SceneObject& rotX = scene.CreateObject("ModelRotX", &rotY.transform());
    engine::SceneObject& move = scene.CreateObject("ModelMove", &rotX.transform());
    engine::SceneObject& scale = scene.CreateObject("ModelScale", &move.transform());
    engine::SceneObject& parent = scene.CreateObject("ModelParent", &scale.transform());
    // The camera looks along +Z, so a model whose front faces +Z would show its back; half a turn
    // makes it face the viewer.
    parent.transform().setLocalEuler(Vec3 { 0.0f, 180.0f, 0.0f });

    // The floor and the shadow hang from the root, beside the turning nodes and not under them, so
    // they stay level and in place while the model is turned, moved or scaled.
    engine::SceneObject& env = scene.CreateObject("ModelEnv", &root.transform());
    engine::SceneObject& floor = scene.CreateObject("ModelFloor", &env.transform());
    engine::SceneObject& floorVisual = scene.CreateObject("FloorDisc", &floor.transform());
    floorVisual.transform().setLocalScale(Vec3 { 0.16f, 1.0f, 0.16f });
    AddMesh(floorVisual, engine::Mesh::Plane(), Colored(engine::Shader::Lit, Color { 0.30f, 0.32f, 0.38f }));
    auto& shadow = scene.CreateObject("ModelShadow", &root.transform()).AddComponent<engine::ShadowProjector>();
    env.setActive(false);

    // The pin template: a point the ray test can hit and a label that faces the camera.
    engine::SceneObject& pinTemplate = scene.CreateObject("PinTemplate", &screens.transform());
    engine::SceneObject& point = scene.CreateObject("Point", &pinTemplate.transform());
    point.transform().setLocalScale(Vec3 { 0.04f, 0.04f, 0.04f });
    AddMesh(point, engine::Mesh::Sphere(16), Colored(engine::Shader::Unlit, Warm));
    // The collider sits on the small sphere, so a ray hits the point and not the label above it.
    auto& collider = point.AddComponent<engine::Collider>(engine::SphereShape {});
    engine::SceneObject& tip = engine::CreateUiObject("Tip", &pinTemplate.transform());
    tip.transform().setLocalPosition(Vec3 { 0.0f, 0.06f, 0.0f });
    // Brings the label from canvas units down to the scene's: 260 x 70 units become 0.39 x 0.105
    // before the pin's own scaling.
    tip.transform().setLocalScale(Vec3 { 0.0015f, 0.0015f, 0.0015f });
    auto& tipCanvas = tip.AddComponent<engine::Canvas>();
    tipCanvas.setSpace(engine::CanvasSpace::World);
    RectOf(tip).setSizeDelta(Vec2 { 260.0f, 70.0f });
    engine::Image& tipBack = engine::Factory::CreateImage(tip.transform(), "Back", Vec2 { 260.0f, 70.0f });
    Fill(tipBack.sceneObject());
    tipBack.setColor(Color { 0.10f, 0.11f, 0.14f, 0.85f });
    engine::Text& tipText = SceneKit::Label(tipBack.transform(), "Name", "", 34.0f, look);
    Fill(tipText.sceneObject(), 8.0f);
    // Turns about every axis, not just the upright one, so the label stays readable when the model
    // is viewed from above or below.
    auto& faceCamera = tip.AddComponent<LookAtCamera>();
    faceCamera.yOnly = false;
    // Placed on the pin's root, so the point and its label are scaled together.
    pinTemplate.AddComponent<CameraDistanceScaler>().scaleFactor = 0.8f;
    auto& pin = pinTemplate.AddComponent<ModelPin>();
    pin.colliderPoint = Ref<engine::Collider>(collider);
    pin.goTipUi = Ref<engine::SceneObject>(tip);
    pin.transUi = Ref<engine::Transform>(tip.transform());
    pin.lookAtCamera = Ref<engine::Component>(faceCamera);
    pin.inputName = Ref<engine::Text>(tipText);
    // Switched off last: the template itself is neither drawn nor hit by the ray test, and serves
    // only as ModelManager's source for pins.
    pinTemplate.setActive(false);

    // --- The AR stand-in: its camera, planes and ray caster, the placer and the anchor of the model.
    engine::SceneObject& ar = scene.CreateObject("AR", nullptr);
    engine::SceneObject& arCameraObject = scene.CreateObject("ArCamera", &ar.transform());
    // From 1.4 up and 60 degrees down, the centre ray meets a floor at height 0 about 1.4 / tan
    // 60° = 0.81 ahead.
    arCameraObject.transform().setLocalPosition(Vec3 { 0.0f, 1.4f, 0.0f });
    // Looking down steeply enough that the screen centre meets the simulated floor in front of the feet.
    arCameraObject.transform().setLocalEuler(Vec3 { 60.0f, 0.0f, 0.0f });
    auto& arCamera = arCameraObject.AddComponent<engine::Camera>();
    arCamera.setOrder(1);
    arCamera.setBackgroundColor(Color { 0.08f, 0.09f, 0.11f });
    arCameraObject.AddComponent<engine::ArCamera>();
    auto& planes = ar.AddComponent<engine::ArPlanes>();
    planes.setEnabled(false);
    auto& rayCaster = ar.AddComponent<engine::ArRayCaster>();
    engine::SceneObject& placer = scene.CreateObject("Placer", &ar.transform());
    // A placed model stands at a third of its size in the model view: about 30 cm.
    placer.transform().setLocalScale(Vec3 { 0.3f, 0.3f, 0.3f });
    engine::SceneObject& placerRing = scene.CreateObject("Ring", &placer.transform());
    // Multiplies with the placer's own 0.3, so the ring's plane ends up at 0.03 of its size
    // across.
    placerRing.transform().setLocalScale(Vec3 { 0.1f, 1.0f, 0.1f });
    AddMesh(placerRing, engine::Mesh::Plane(), Colored(engine::Shader::Unlit, Accent));
    placer.setActive(false);
    // The anchor is the placer's sibling, not its child, so moving the placer to a new spot does
    // not drag along a model that already stands. It has its own shadow projector because the one
    // in the model view belongs to the other rig.
    engine::SceneObject& arParent = scene.CreateObject("ArParent", &ar.transform());
    auto& arShadow = arParent.AddComponent<engine::ShadowProjector>();
    arParent.setActive(false);
    ar.setActive(false);

    // --- The UI: the screen picture fills the top of the window at 2:1.
    // Shown from the start, the panel holds nothing but the picture's places; the AR view hides it while
    // open.
    UiCanvas& contentScreen = SceneKit::Panel(uiRoot, "ContentScreen");
    contentScreen.hideOnStart = false;
    engine::SceneObject& screenPanel = contentScreen.sceneObject();
    engine::SceneObject& screenParent = engine::CreateUiObject("ScreenParent", &screenPanel.transform());
    engine::RectTransform& parentRect = RectOf(screenParent);
    // Hung from the top edge: the zero width delta means as wide as the panel, and the pivot at
    // the top makes the height extend downwards. At the 540-unit reference width the picture is
    // 540 x 270.
    parentRect.setAnchors(Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f });
    parentRect.setPivot(Vec2 { 0.5f, 1.0f });
    parentRect.setAnchoredPosition(Vec2 { 0.0f, 0.0f });
    parentRect.setSizeDelta(Vec2 { 0.0f, ScreenHeight });

    auto& picture = engine::CreateUiObject("Screen", &screenParent.transform()).AddComponent<engine::RawImage>();
    Fill(picture.sceneObject());
    auto& screenEvents = picture.sceneObject().AddComponent<UiEvents>();

    // The picture's second home, covering the whole panel. FullscreenHandler gets both parents and
    // the picture, whose children travel with it.
    engine::SceneObject& fullScreenParent = engine::CreateUiObject("ScreenParentFullScreen", &screenPanel.transform());
    Fill(fullScreenParent);

    // The model view's controls lie over the picture and move with it into full screen.
    engine::SceneObject& ui = engine::CreateUiObject("ModelUi", &picture.transform());
    Fill(ui);
    UiButton& reset = Button(ui.transform(), "ResetView", "Сброс", Vec2 { 1.0f, 1.0f },
        Vec2 { -55.0f, -30.0f }, Vec2 { 95.0f, 45.0f }, "MODEL_RESET_VIEW", look);
    UiButton& arStart = Button(ui.transform(), "ArStart", "AR", Vec2 { 1.0f, 0.0f },
        Vec2 { -245.0f, 30.0f }, Vec2 { 95.0f, 45.0f }, "AR_START", look);
    (void)reset;
    AnimationList list = BuildAnimationList(ui.transform(), "Animations", Vec2 { 75.0f, -30.0f }, look);

    // Wide enough for the caption on one line.
    UiButton& enter = Button(picture.transform(), "Fullscreen", "Во весь экран", Vec2 { 1.0f, 0.0f },
        Vec2 { -95.0f, 30.0f }, Vec2 { 170.0f, 45.0f }, "FULLSCREEN", look);
    // Same corner, offset and size as the enter button, so one takes the other's exact place.
    UiButton& exit = Button(picture.transform(), "FullscreenExit", "Выйти", Vec2 { 1.0f, 0.0f },
        Vec2 { -95.0f, 30.0f }, Vec2 { 170.0f, 45.0f }, "FULLSCREEN_EXIT", look);
    // One of the two shows at a time: enter in the window, exit in full screen.
    exit.sceneObject().setActive(false);
    // Changes only which button is visible; the same buttons go to FullscreenHandler, which
    // handles the switch itself. The handler captures Refs and tests them, so a button that is
    // gone by the time of a click is skipped.
    const auto swap = [](UiButton& from, UiButton& to) {
        from.onClick.Subscribe(from, [hide = Ref<engine::SceneObject>(from.sceneObject()),
                                          show = Ref<engine::SceneObject>(to.sceneObject())] {
            if (auto* object = hide.get())
                object->setActive(false);
            if (auto* object = show.get())
                object->setActive(true);
        });
    };
    swap(enter, exit);
    swap(exit, enter);
    // Beside the player, whose own picture shows every other kind of content, the picture with its
    // controls is the model's alone: it shows with a model. Without the player it also shows the view's
    // own sphere, so it stays and only the controls come and go.
    engine::SceneObject& modelUi = hasPlayer ? picture.sceneObject() : ui;
    // Hidden until a model is shown; ModelManager receives whichever object was chosen here as its
    // `goUi`.
    modelUi.setActive(false);

    // The AR panel over everything of the content screen.
    UiCanvas& canvasAr = SceneKit::Panel(uiRoot, "ArPanel");
    engine::SceneObject& arPanel = canvasAr.sceneObject();
    // The AR camera's picture fills the panel behind its controls, as the device camera's feed would.
    const Vec2 screenSize = engine::Ui::screenSize();
    // The AR camera draws into this texture instead of the window, and the raw image below shows
    // it. Its size is the window's at the moment the scene is built.
    auto arPicture = engine::RenderTexture::Create(static_cast<int32_t>(screenSize.x), static_cast<int32_t>(screenSize.y));
    arCamera.setTarget(arPicture);
    auto& arImage = engine::CreateUiObject("ArPicture", &arPanel.transform()).AddComponent<engine::RawImage>();
    Fill(arImage.sceneObject());
    arImage.setTexture(arPicture);
    arImage.setHitTestable(false);
    UiButton& arClose = Button(arPanel.transform(), "ArClose", "Закрыть", Vec2 { 0.0f, 1.0f },
        Vec2 { 75.0f, -40.0f }, Vec2 { 120.0f, 50.0f }, "AR_CLOSE", look);
    // Place, Replace and the tip share one spot, 80 units above the bottom centre. ModelArManager
    // gets all three and has to show one at a time, or they overlap.
    UiButton& arPlace = Button(arPanel.transform(), "ArPlace", "Поставить", Vec2 { 0.5f, 0.0f },
        Vec2 { 0.0f, 80.0f }, Vec2 { 240.0f, 60.0f }, "AR_PLACE", look, SceneKit::ButtonStyle::Primary);
    UiButton& arReplace = Button(arPanel.transform(), "ArReplace", "Переставить", Vec2 { 0.5f, 0.0f },
        Vec2 { 0.0f, 80.0f }, Vec2 { 240.0f, 60.0f }, "AR_REPLACE", look);
    engine::Image& tipPanel = engine::Factory::CreateImage(arPanel.transform(), "Tip", Vec2 { 450.0f, 55.0f });
    Place(tipPanel.sceneObject(), Vec2 { 0.5f, 0.0f }, Vec2 { 0.0f, 80.0f }, Vec2 { 450.0f, 55.0f });
    tipPanel.setColor(Color { 0.10f, 0.11f, 0.14f, 0.85f });
    tipPanel.setHitTestable(false);
    engine::Text& tipLabel = SceneKit::Label(tipPanel.transform(), "Text", "Наведите камеру на пол", 20.0f, look);
    Fill(tipLabel.sceneObject(), 8.0f);
    // A wrapper around the opener and the list, so ModelArManager can hide both with one switch
    // without touching their own on and off states. The opener hangs 60 units below the Close
    // button's position, more than the height of either, so the two do not collide.
    engine::SceneObject& arAnimations = engine::CreateUiObject("ArAnimations", &arPanel.transform());
    Fill(arAnimations);
    AnimationList arList = BuildAnimationList(arAnimations.transform(), "AnimationsAr", Vec2 { 75.0f, -100.0f }, look);
    (void)arClose;

    // The animation entry template: a toggle of the "MODEL_ANIMATION" id that joins its list's group.
    UiToggle& entry = Toggle(screenPanel.transform(), "AnimationEntry", "-", Vec2 { 300.0f, 40.0f }, "MODEL_ANIMATION", look);
    // The group is found through the parents, so this one template serves both lists: a copy joins
    // the group of the content it is put under. The template itself lies outside both lists.
    entry.getGroupInParent = true;
    entry.sceneObject().setActive(false);

    // --- The components.
    engine::SceneObject& logic = scene.CreateObject("ContentScreenLogic");
    auto& fullscreen = logic.AddComponent<FullscreenHandler>();
    fullscreen.rectRoot = Ref<engine::RectTransform>(RectOf(screenPanel));
    fullscreen.rectScreen = Ref<engine::RectTransform>(RectOf(picture.sceneObject()));
    fullscreen.rectParentDef = Ref<engine::RectTransform>(parentRect);
    fullscreen.rectParentFullScreen = Ref<engine::RectTransform>(RectOf(fullScreenParent));
    fullscreen.imageScreen = Ref<engine::RawImage>(picture);
    // The model camera, even when a player is present: the picture shows the model's view, not the
    // player's.
    fullscreen.cameraScreens = Ref<engine::Camera>(camera);
    fullscreen.buttonFullscreenEnter = Ref<UiButton>(enter);
    fullscreen.buttonFullscreenExit = Ref<UiButton>(exit);

    auto& models = logic.AddComponent<ModelManager>();
    models.camera = Ref<engine::Camera>(camera);
    models.transRoot = Ref<engine::Transform>(root.transform());
    models.transFloor = Ref<engine::Transform>(floor.transform());
    models.transParent = Ref<engine::Transform>(parent.transform());
    models.transRotX = Ref<engine::Transform>(rotX.transform());
    models.transRotY = Ref<engine::Transform>(rotY.transform());
    models.transMove = Ref<engine::Transform>(move.transform());
    models.transScale = Ref<engine::Transform>(scale.transform());
    models.goEnv = Ref<engine::SceneObject>(env);
    models.shadowProjector = Ref<engine::ShadowProjector>(shadow);
    models.goUi = Ref<engine::SceneObject>(modelUi);
    models.fullscreenHandler = Ref<FullscreenHandler>(fullscreen);
    models.screenEvents = Ref<UiEvents>(screenEvents);
    models.rectScreen = Ref<engine::RectTransform>(RectOf(picture.sceneObject()));
    models.pinTemplate = Ref<ModelPin>(pin);
    models.animationEntryTemplate = Ref<engine::SceneObject>(entry.sceneObject());
    // ModelManager fills both lists and holds both openers, but takes only this view's group and
    // frame; the AR list's group goes to ModelArManager below.
    models.transAnimationsParent = list.content;
    models.transAnimationsParentAr = arList.content;
    models.toggleGroupAnimations = list.group;
    models.toggleAnimations = list.opener;
    models.toggleAnimationsAr = arList.opener;
    models.rectAnimationsScroll = list.scroll;
    // Pixels dragged are many per frame with a mouse: a drag across the picture moves about its width.
    models.moveSpeed = 0.15f;
    models.rotateSpeed = 20.0f;

    auto& rotator = logic.AddComponent<ScreenCameraRotator>();
    // Taken from `parts`, so it is the player's pair or the local pair, as decided above. The
    // event surface is chosen on its own: a player that offers one is used, otherwise drags on the
    // model picture turn the camera.
    rotator.cameraScreens = parts.cameraScreens;
    rotator.screenEvents = player.screenEvents ? player.screenEvents : Ref<UiEvents>(screenEvents);
    rotator.rendererScreen360 = parts.rendererScreen360;
    rotator.modelManager = Ref<ModelManager>(models);

    auto& arManager = logic.AddComponent<ModelArManager>();
    arManager.planeManager = Ref<engine::ArPlanes>(planes);
    arManager.raycastManager = Ref<engine::ArRayCaster>(rayCaster);
    arManager.modelManager = Ref<ModelManager>(models);
    arManager.transCamera = Ref<engine::Transform>(arCameraObject.transform());
    arManager.transPlacer = Ref<engine::Transform>(placer.transform());
    arManager.transParent = Ref<engine::Transform>(arParent.transform());
    arManager.shadowProjector = Ref<engine::ShadowProjector>(arShadow);
    arManager.canvasAr = Ref<UiCanvas>(canvasAr);
    // The content panel built here plays the part of the session canvas that AR covers.
    arManager.canvasSession = Ref<UiCanvas>(contentScreen);
    arManager.goButtonAr = Ref<engine::SceneObject>(arStart.sceneObject());
    arManager.goAr = Ref<engine::SceneObject>(ar);
    // The same environment object ModelManager holds, so a change to when it shows must consider
    // both components.
    arManager.goEnv = Ref<engine::SceneObject>(env);
    // Always the controls alone. With a player, ModelManager's `goUi` is the whole picture and
    // this is a part inside it; without one, both components hold the same object and each sees
    // the other's changes. The full-screen button is a child of the picture, not of these
    // controls, so it is passed separately.
    arManager.goUiBack = Ref<engine::SceneObject>(ui);
    arManager.goFullscreen = Ref<engine::SceneObject>(enter.sceneObject());
    arManager.goTip = Ref<engine::SceneObject>(tipPanel.sceneObject());
    arManager.goButtonPlace = Ref<engine::SceneObject>(arPlace.sceneObject());
    arManager.goButtonReplace = Ref<engine::SceneObject>(arReplace.sceneObject());
    arManager.goAnimations = Ref<engine::SceneObject>(arAnimations);
    arManager.toggleAnimations = arList.opener;
    arManager.toggleGroupAnimations = arList.group;

    // The camera and sphere fields were filled near the top, where the choice between the player's
    // and the local ones is made; the rest can be set only now that the components exist.
    parts.contentScreen = Ref<UiCanvas>(contentScreen);
    parts.screenParent = Ref<engine::RectTransform>(parentRect);
    parts.modelManager = Ref<ModelManager>(models);
    parts.arManager = Ref<ModelArManager>(arManager);
    parts.rotator = Ref<ScreenCameraRotator>(rotator);
    parts.fullscreen = Ref<FullscreenHandler>(fullscreen);
    return parts;
}

} // namespace podium

/*
 * Builds the content player's object tree in code and hands back its ContentPlayer. Two media
 * player objects come first, because both screens attach to the video one. A dedicated camera then
 * draws the 360-degree sphere and the flat screen into a render texture, and a full-size UI
 * picture shows that texture with the indicators, controls and transfer dialog as its children.
 * The helpers create objects and store references to them in the fields of ContentPlayer or
 * ContentTransferDialog; they subscribe to no events, so behaviour belongs to those components.
 * Screens and camera are tied together by PlayerView::ScreensLayer.
 */
#include "scene/PlayerView.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/media/Media.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/VideoSurface.h"
#include "engine/render/Camera.h"
#include "engine/render/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "playback/ContentPlayer.h"
#include "playback/ContentTransferDialog.h"
#include "playback/StreamMediaPlayerAdapter.h"
#include "scene/SceneKit.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiEvents.h"
#include "toolkit/UiToggle.h"

#include <algorithm>

namespace podium {

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using SceneKit::Fill;
using SceneKit::Place;
using SceneKit::RectOf;

const Color Panel { 0.12f, 0.13f, 0.17f, 0.88f };
// Accent marks the active parts: the pause buttons, a toggle that is on and the filled part of the
// transfer bar. Muted is for a toggle that is off and for the empty track.
const Color Accent { 0.20f, 0.55f, 0.85f };
const Color Muted { 0.35f, 0.37f, 0.42f };

// The controls bar along the bottom of the media: the progress at its top, Pause and the auto-next toggle
// in a row below. The row stays within the bottom 56 units, under the 3D model's picture, which leaves 60
// units at the bottom of the media.
constexpr float BarHeight = 130.0f;
constexpr float ControlHeight = 48.0f;
// Height of the row's middle above the bar's bottom edge. With ControlHeight it gives the row's
// top: 32 + 48 / 2 = 56, which stays under the 60 free units. Raising either value by more than a
// few units makes the row reach the model's picture.
constexpr float ControlsMiddle = 32.0f;

// A white, centred label filling its parent (inset 16), not hit-testable.
engine::Text& Caption(engine::Transform& parent, const std::string& name, const std::string& text, float size)
{
    engine::Text& caption = engine::Factory::CreateText(parent, name, text, size);
    Fill(caption.sceneObject(), 8.0f);
    caption.setColor(Color::White());
    caption.setAlignment(engine::Alignment::MiddleCenter);
    // The label covers its button or toggle, so it must not take the pointer events meant for the
    // control beneath it.
    caption.setHitTestable(false);
    return caption;
}

// A coloured button with a caption, anchored at a point of its parent.
UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& caption, Vec2 offset,
    const Color& color, Vec2 anchor, Vec2 size)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name, size);
    Place(image.sceneObject(), anchor, offset, size);
    image.setColor(color);
    image.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& button = image.sceneObject().AddComponent<UiButton>();
    Caption(image.transform(), "Caption", caption, 20.0f);
    return button;
}

// An unlit template whose empty picture reads as black, so a screen switched on before its picture
// arrives shows nothing rather than a white sphere.
std::shared_ptr<engine::Material> ImageTemplate(const std::string& name)
{
    auto material = std::make_shared<engine::Material>(engine::Shader::Unlit);
    material->setName(name);
    material->setTexture(engine::Texture::Create(1, 1, engine::TextureFormat::RGBA8));
    return material;
}

// Unlike the image template, this one gets no texture here.
std::shared_ptr<engine::Material> VideoTemplate(const std::string& name)
{
    auto material = std::make_shared<engine::Material>(engine::Shader::Unlit);
    material->setName(name);
    return material;
}

// Makes one screen, switched off, and the record through which ContentPlayer drives it. The video
// adapter must already hold its player, since the player is dereferenced here. Both screens are
// given the same adapter, so they show one video stream rather than two.
ContentPlayer::ScreenData BuildScreen(engine::Scene& scene, const std::string& name,
    std::shared_ptr<engine::Mesh> mesh, StreamMediaPlayerAdapter& video)
{
    engine::SceneObject& object = scene.CreateObject(name);
    // The screens camera draws this layer alone; on another layer the screen would never reach the
    // player's picture.
    object.setLayer(PlayerView::ScreensLayer);
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.setMesh(std::move(mesh));
    // The renderer and the video surface both start disabled, so nothing is drawn until the screen
    // is switched on.
    renderer.setEnabled(false);
    auto& surface = object.AddComponent<engine::VideoSurface>();
    surface.setPlayer(engine::Ref<engine::MediaPlayer>(*video.player()));
    surface.setEnabled(false);

    ContentPlayer::ScreenData screen;
    screen.renderer = engine::Ref<engine::MeshRenderer>(renderer);
    screen.applyToMesh = engine::Ref<engine::VideoSurface>(surface);
    screen.materialImage = ImageTemplate(name + " Image");
    screen.materialVideo = VideoTemplate(name + " Video");
    // The screen starts on its image material; the video material is only stored in the record for
    // later use.
    renderer.setMaterial(screen.materialImage);
    return screen;
}

// The name both selects the player made by engine::Media and decides the object's name: "video"
// gives "Video Player", and any other value gives "Audio Player".
StreamMediaPlayerAdapter& BuildMediaPlayer(engine::Scene& scene, const std::string& name)
{
    auto& adapter = scene.CreateObject(name == "video" ? "Video Player" : "Audio Player")
                        .AddComponent<StreamMediaPlayerAdapter>();
    adapter.SetPlayer(engine::Media::CreatePlayer(name));
    return adapter;
}

// A coloured panel that ignores the pointer, so a press on it can reach the player's picture
// behind. It returns the scene object rather than the image because callers parent children to it
// and keep it to show or hide the whole card.
engine::SceneObject& Card(engine::Transform& parent, const std::string& name, Vec2 anchor, Vec2 offset,
    Vec2 size, const Color& color)
{
    engine::Image& card = engine::Factory::CreateImage(parent, name, size);
    Place(card.sceneObject(), anchor, offset, size);
    card.setColor(color);
    card.setHitTestable(false);
    return card.sceneObject();
}

// A captioned toggle anchored to the middle of its parent's right edge, so a negative x offset
// moves it inwards, and y is counted from the parent's middle, not its bottom.
UiToggle& Toggle(engine::Transform& parent, const std::string& name, const std::string& caption, Vec2 offset)
{
    const Vec2 size { 130.0f, ControlHeight };
    engine::Image& image = engine::Factory::CreateImage(parent, name, size);
    Place(image.sceneObject(), Vec2 { 1.0f, 0.5f }, offset, size);
    image.setColor(Muted);
    image.sceneObject().AddComponent<engine::CanvasGroup>();
    auto& toggle = image.sceneObject().AddComponent<UiToggle>();
    UiToggle::GraphicColors colors;
    colors.graphic = engine::Ref<engine::Graphic>(image);
    // Hover and pressed colours equal the resting ones, so the background changes only between off
    // and on.
    colors.offColor = colors.hoverOffColor = colors.downOffColor = Muted;
    colors.onColor = colors.hoverOnColor = colors.downOnColor = Accent;
    toggle.colors.push_back(colors);
    Caption(image.transform(), "Caption", caption, 18.0f);
    return toggle;
}

// Builds the bottom bar and gives the player its controls. The bar stretches with the media's
// width and keeps a fixed height.
void BuildControls(ContentPlayer& player, engine::Transform& root)
{
    engine::SceneObject& bar = engine::CreateUiObject("Player UI", &root);
    auto& barRect = RectOf(bar);
    barRect.setAnchors(Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 0.0f });
    barRect.setPivot(Vec2 { 0.5f, 0.0f });
    barRect.setAnchoredPosition(Vec2 { 0.0f, 0.0f });
    barRect.setSizeDelta(Vec2 { 0.0f, BarHeight });
    bar.AddComponent<engine::Image>().setColor(Panel);

    engine::SceneObject& progress = engine::CreateUiObject("Progress", &bar.transform());
    auto& progressRect = RectOf(progress);
    progressRect.setAnchors(Vec2 { 0.0f, 1.0f }, Vec2 { 1.0f, 1.0f });
    progressRect.setPivot(Vec2 { 0.5f, 1.0f });
    progressRect.setAnchoredPosition(Vec2 { 0.0f, -12.0f });
    // With stretched anchors the width is relative to the bar: -40 leaves 20 units free on each
    // side. The strip runs from 12 to 42 units below the bar's top, that is 88 to 118 above its
    // bottom, clear of the button row that ends at 56.
    progressRect.setSizeDelta(Vec2 { -40.0f, 30.0f });
    engine::Slider& slider
        = engine::Factory::CreateSlider(progress.transform(), "Slider", Vec2 { 450.0f, 20.0f });
    Fill(slider.sceneObject(), 5.0f);

    // Wide enough for "Продолжить" on one line.
    UiButton& pause = Button(bar.transform(), "Pause", "Пауза", Vec2 { -80.0f, ControlsMiddle }, Accent,
        Vec2 { 0.5f, 0.0f }, Vec2 { 170.0f, ControlHeight });
    // Takes exactly the same place and size as Pause, so the two are shown in turn; move or resize
    // them together.
    UiButton& unpause = Button(bar.transform(), "Unpause", "Продолжить", Vec2 { -80.0f, ControlsMiddle },
        Accent, Vec2 { 0.5f, 0.0f }, Vec2 { 170.0f, ControlHeight });
    // The buttons count y from the bar's bottom and the toggle from its middle, so half the bar's
    // height is subtracted: 32 - 130 / 2 = -33, which is again 32 above the bottom.
    UiToggle& autoNext = Toggle(bar.transform(), "Auto Next", "Далее сам",
        Vec2 { -90.0f, ControlsMiddle - BarHeight / 2.0f });

    player.goPlayerUi = engine::Ref<engine::SceneObject>(bar);
    player.goProgress = engine::Ref<engine::SceneObject>(progress);
    player.sliderProgress = engine::Ref<engine::Slider>(slider);
    player.buttonPause = engine::Ref<UiButton>(pause);
    player.buttonUnpause = engine::Ref<UiButton>(unpause);
    player.toggleAutoNext = engine::Ref<UiToggle>(autoNext);
}

// Both cards are left active here; the player gets the references with which to show and hide
// them.
void BuildIndicators(ContentPlayer& player, engine::Transform& root)
{
    engine::SceneObject& loading
        = Card(root, "Loading", Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f }, Vec2 { 230.0f, 65.0f }, Panel);
    Caption(loading.transform(), "Caption", "Загрузка…", 22.0f);
    // Where the loading indicator was: the two never show together.
    engine::SceneObject& error = Card(root, "Video Error", Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 380.0f, 65.0f }, Color { 0.62f, 0.16f, 0.16f, 0.97f });
    Caption(error.transform(), "Caption", "Не удалось воспроизвести", 20.0f);
    player.goImageLoading = engine::Ref<engine::SceneObject>(loading);
    player.goVideoError = engine::Ref<engine::SceneObject>(error);
}

// The dialog component sits on a full-size holder and the visible card is its child. Hiding the
// card therefore leaves the component's own object active, and it can show the card again.
ContentTransferDialog& BuildTransferDialog(engine::Transform& root)
{
    engine::SceneObject& holder = engine::CreateUiObject("Transfer Dialog", &root);
    Fill(holder);
    auto& dialog = holder.AddComponent<ContentTransferDialog>();
    engine::SceneObject& card = Card(holder.transform(), "Dialog", Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f },
        Vec2 { 400.0f, 165.0f }, Color { 0.18f, 0.20f, 0.26f, 0.97f });
    engine::Text& title = engine::Factory::CreateText(card.transform(), "Title", "Загрузка файла", 20.0f);
    Place(title.sceneObject(), Vec2 { 0.5f, 1.0f }, Vec2 { 0.0f, -30.0f }, Vec2 { 360.0f, 35.0f });
    title.setColor(Color::White());
    title.setAlignment(engine::Alignment::MiddleCenter);

    engine::SceneObject& track = Card(
        card.transform(), "Bar", Vec2 { 0.5f, 0.5f }, Vec2 { 0.0f, 0.0f }, Vec2 { 350.0f, 18.0f }, Muted);
    engine::Image& fill = engine::Factory::CreateImage(track.transform(), "Fill", Vec2 { 350.0f, 18.0f });
    Fill(fill.sceneObject());
    fill.setColor(Accent);
    // Progress is shown by the fill amount, from 0 to 1, while the rectangle keeps its full width:
    // 0.5 uncovers 175 of the 350 units.
    fill.setMode(engine::ImageMode::Filled);
    fill.setFillDirection(engine::FillDirection::Horizontal);
    fill.setFillAmount(0.0f);

    engine::Text& percent = engine::Factory::CreateText(card.transform(), "Percent", "", 18.0f);
    Place(percent.sceneObject(), Vec2 { 0.0f, 0.0f }, Vec2 { 70.0f, 35.0f }, Vec2 { 100.0f, 30.0f });
    percent.setColor(Color::White());
    percent.setAlignment(engine::Alignment::MiddleLeft);
    engine::Text& sizes = engine::Factory::CreateText(card.transform(), "Progress", "", 18.0f);
    // The two texts share a row without touching: taken as centred rectangles on the 400-unit
    // card, the percent spans 20 to 120 and the sizes 180 to 390.
    Place(sizes.sceneObject(), Vec2 { 1.0f, 0.0f }, Vec2 { -115.0f, 35.0f }, Vec2 { 210.0f, 30.0f });
    sizes.setColor(Color::White());
    sizes.setAlignment(engine::Alignment::MiddleRight);

    dialog.goDialog = engine::Ref<engine::SceneObject>(card);
    dialog.textPercent = engine::Ref<engine::Text>(percent);
    dialog.textProgress = engine::Ref<engine::Text>(sizes);
    dialog.imageProgress = engine::Ref<engine::Image>(fill);
    // Only the card is hidden, after the references to its parts are stored.
    card.setActive(false);
    return dialog;
}

} // namespace

// Must run with the UI's screen size already known, since the picture's resolution is taken from
// it once. The returned player is owned by the scene, as a component of its object.
ContentPlayer& PlayerView::Build(engine::Scene& scene, engine::Transform& uiRoot)
{
    StreamMediaPlayerAdapter& video = BuildMediaPlayer(scene, "video");
    StreamMediaPlayerAdapter& audio = BuildMediaPlayer(scene, "audio");

    // The camera sits at the origin looking along +Z: the sphere surrounds it, the flat screen is placed
    // before it when a picture arrives. It draws into a view that the UI shows under the controls; its
    // clear colour is transparent, so the app's background shows while both screens are off.
    const Vec2 screenSize = engine::Ui::screenSize();
    // Each side is at least 1, so a window reported with zero width or height still gives a valid
    // texture size.
    auto view = engine::RenderTexture::Create(
        std::max(1, static_cast<int32_t>(screenSize.x)), std::max(1, static_cast<int32_t>(screenSize.y)), 16);
    engine::SceneObject& eye = scene.CreateObject("Screens Camera");
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.setFovY(60.0f);
    camera.setNear(0.05f);
    camera.setFar(200.0f);
    camera.setLayerMask(engine::LayerBit(ScreensLayer));
    camera.setBackgroundColor(Color { 0.0f, 0.0f, 0.0f, 0.0f });
    camera.setTarget(view);

    // The component is added before its fields are filled, so it cannot count on any of them at
    // the moment it is added.
    auto& player = scene.CreateObject("ContentPlayer").AddComponent<ContentPlayer>();
    player.videoPlayer = engine::Ref<StreamMediaPlayerAdapter>(video);
    player.audioPlayer = engine::Ref<StreamMediaPlayerAdapter>(audio);
    player.cameraScreens = engine::Ref<engine::Camera>(camera);
    // The faces point inwards because the camera is inside the sphere; with outward faces,
    // back-face culling would leave nothing to see.
    player.screen360
        = BuildScreen(scene, "Screen 360", engine::Mesh::Sphere(64, engine::SphereFaces::InsideOut), video);
    // The sphere's surface has to stay between the camera's near plane at 0.05 and its far plane
    // at 200; scaled beyond the far plane, it would be clipped away.
    player.screen360.renderer->transform().setLocalScale(Vec3 { 50.0f, 50.0f, 50.0f });
    player.screen2D = BuildScreen(scene, "Screen 2D", engine::Mesh::Quad(), video);

    engine::SceneObject& area = engine::CreateUiObject("Player", &uiRoot);
    Fill(area);
    auto& picture = area.AddComponent<engine::RawImage>();
    picture.setTexture(view);
    // Pointer events are taken on the same object that shows the picture, so they cover the whole
    // media area.
    player.screenEvents = engine::Ref<UiEvents>(area.AddComponent<UiEvents>());

    BuildIndicators(player, area.transform());
    BuildControls(player, area.transform());
    player.transferDialog = engine::Ref<ContentTransferDialog>(BuildTransferDialog(area.transform()));
    return player;
}

} // namespace podium

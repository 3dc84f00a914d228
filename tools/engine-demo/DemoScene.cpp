/*
 * Assembles the demo scene: two off-screen views and a canvas that shows them. Each view has its
 * own object, layer and camera, and the camera draws into a render texture. BuildScene creates
 * both views first, then lays out the panels, the click button, a masked stripe and the captions,
 * and hands the two textures to raw images. The Place, Panel, Label and RawView helpers share one
 * pixel layout measured from the parent's bottom-left corner.
 */
#include "DemoScene.h"

#include "DemoParts.h"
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
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace demo {

namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

// Each object is put on one of these layers and each camera's mask admits just one, so neither
// view can show the other's object.
constexpr int32_t SphereLayer = 8;
constexpr int32_t VideoLayer = 9;

// Places a rect at fixed pixels from the parent's bottom-left corner.
engine::RectTransform& Place(engine::SceneObject& object, const Rect& pixels)
{
    // The cast is unchecked: the object must have been made as a UI object, whose transform is a
    // RectTransform. Any other object would be undefined behaviour.
    auto& rect = static_cast<engine::RectTransform&>(object.transform());
    rect.setAnchors(Vec2 { 0.0f, 0.0f }, Vec2 { 0.0f, 0.0f });
    rect.setPivot(Vec2 { 0.0f, 0.0f });
    rect.setAnchoredPosition(pixels.position());
    rect.setSizeDelta(pixels.size());
    return rect;
}

engine::Image& Panel(
    engine::Transform& parent, const std::string& name, const Rect& pixels, const Color& color)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name, pixels.size());
    Place(image.sceneObject(), pixels);
    image.setColor(color);
    return image;
}

engine::Text& Label(engine::Transform& parent, const std::string& name, const std::string& text, float size,
    const Rect& pixels, const Color& color, engine::Alignment alignment)
{
    engine::Text& label = engine::Factory::CreateText(parent, name, text, size);
    Place(label.sceneObject(), pixels);
    label.setColor(color);
    label.setAlignment(alignment);
    // Text does not take part in hit tests, so a click on the button's caption reaches the button
    // underneath.
    label.setHitTestable(false);
    return label;
}

engine::RawImage& RawView(engine::Transform& parent, const std::string& name, const Rect& pixels,
    std::shared_ptr<engine::RenderTexture> view)
{
    // The object has to come from this call and not from the scene, because Place casts its
    // transform.
    engine::SceneObject& object = engine::CreateUiObject(name, &parent);
    Place(object, pixels);
    auto& image = object.AddComponent<engine::RawImage>();
    image.setTexture(std::move(view));
    image.setHitTestable(false);
    return image;
}

// A camera inside an inside-out sphere wearing a generated panorama, drawn into a render texture.
std::shared_ptr<engine::RenderTexture> BuildSphereView(engine::Scene& scene)
{
    engine::SceneObject& sphere = scene.CreateObject("Panorama Sphere");
    sphere.setLayer(SphereLayer);
    sphere.transform().setLocalScale(Vec3 { 20.0f, 20.0f, 20.0f });
    auto& renderer = sphere.AddComponent<engine::MeshRenderer>();
    // The camera below sits inside the sphere, so the faces must point inwards to be seen.
    renderer.setMesh(engine::Mesh::Sphere(64, engine::SphereFaces::InsideOut));
    auto material = std::make_shared<engine::Material>(engine::Shader::Unlit);
    // Twice as wide as high, to match 360° by 180°: a pixel covers about 0.35° in both directions.
    material->setTexture(MakePanorama(1024, 512));
    renderer.setMaterial(material);

    // The same size as the Panorama View rectangle in BuildScene, so the picture is shown without
    // scaling; change the two together.
    auto target = engine::RenderTexture::Create(320, 360, 16);
    engine::SceneObject& eye = scene.CreateObject("Panorama Camera");
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.setFovY(75.0f);
    camera.setLayerMask(engine::LayerBit(SphereLayer));
    camera.setTarget(target);
    camera.setOrder(0);
    eye.AddComponent<Spinner>();
    return target;
}

// A camera facing a 16:9 quad that shows the video (or the moving bars), drawn into a render texture.
std::shared_ptr<engine::RenderTexture> BuildVideoView(
    engine::Scene& scene, const std::optional<std::string>& videoPath)
{
    const Vec3 origin { 100.0f, 0.0f, 0.0f }; // away from the sphere
    engine::SceneObject& screen = scene.CreateObject("Video Quad");
    screen.setLayer(VideoLayer);
    screen.transform().setPosition(origin);
    screen.transform().setLocalScale(Vec3 { 1.6f, 0.9f, 1.0f });
    auto& renderer = screen.AddComponent<engine::MeshRenderer>();
    renderer.setMesh(engine::Mesh::Quad());
    auto material = std::make_shared<engine::Material>(engine::Shader::Unlit);
    renderer.setMaterial(material);

    // Stays false when no path is given, when no player factory exists or when the file does not
    // open. All three cases end in the moving bars below, so the quad always gets a texture.
    bool playing = false;
    if (videoPath && engine::Media::hasPlayerFactory()) {
        // The component takes ownership of the player, so the player lives as long as the screen
        // object keeps it. The surface added below only receives a Ref to it. After a failed Open
        // the owner stays on the object beside the bars.
        auto& owner = screen.AddComponent<VideoOwner>(engine::Media::CreatePlayer("video"));
        if (owner.player().Open(*videoPath, /*autoPlay=*/true)) {
            auto& surface = screen.AddComponent<engine::VideoSurface>();
            surface.setPlayer(engine::Ref<engine::MediaPlayer>(owner.player()));
            material->setTexture(owner.player().videoTexture());
            playing = true;
        }
    }
    if (!playing) {
        auto bars = engine::Texture::Create(256, 144, engine::TextureFormat::RGBA8);
        // The material and the component share one texture, so what MovingBars draws each frame is
        // what the quad shows. Its 256 × 144 pixels have the quad's 16:9 shape.
        material->setTexture(bars);
        screen.AddComponent<MovingBars>(bars);
    }

    auto target = engine::RenderTexture::Create(320, 180, 16);
    engine::SceneObject& eye = scene.CreateObject("Video Camera");
    // The distance fits the 60° field of view: the visible height is 2 × 0.78 × tan 30° ≈ 0.90,
    // the same as the quad's vertical scale. Moving the camera, or changing the angle or the scale
    // alone, would crop the picture or leave a black border.
    eye.transform().setPosition(origin + Vec3 { 0.0f, 0.0f, -0.78f });
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.setFovY(60.0f);
    camera.setNear(0.05f);
    camera.setLayerMask(engine::LayerBit(VideoLayer));
    camera.setBackgroundColor(Color { 0.0f, 0.0f, 0.0f, 1.0f });
    camera.setTarget(target);
    camera.setOrder(1);
    return target;
}

} // namespace

void BuildScene(engine::Scene& scene, const std::optional<std::string>& videoPath)
{
    // The views come first because the raw images at the end need their finished render textures.
    auto sphereView = BuildSphereView(scene);
    auto videoView = BuildVideoView(scene, videoPath);

    engine::Canvas& canvas = engine::Factory::CreateCanvas("Canvas");
    engine::Factory::CreatePointerRouter();
    engine::Transform& root = canvas.transform();
    const Vec2 screen = engine::Ui::screenSize();

    engine::Image& background
        = Panel(root, "Background", Rect(0, 0, screen.x, screen.y), Color { 0.10f, 0.11f, 0.14f });
    // Replaces the fixed placement that Panel has just made: the anchors now span the whole parent
    // and the size delta is zero, so the background follows the canvas and not the size read
    // above.
    auto& backgroundRect = static_cast<engine::RectTransform&>(background.transform());
    backgroundRect.setAnchors(Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f });
    backgroundRect.setSizeDelta(Vec2 { 0.0f, 0.0f });
    backgroundRect.setAnchoredPosition(Vec2 { 0.0f, 0.0f });
    background.setHitTestable(false);

    // Heights count from the bottom, so 450 + 90 puts the header's upper edge at 540. With the
    // video view ending at x = 936 and a margin of 24, the numbers suit a 960 × 540 screen; only
    // the background and the header's width use the real size.
    engine::Image& header = Panel(root, "Header", Rect(0, 450, screen.x, 90), Color { 0.16f, 0.20f, 0.32f });
    header.setHitTestable(false);
    Label(header.transform(), "Greeting", "Привет, мир! 100 ₽", 40.0f, Rect(24, 0, 600, 90),
        Color::White(), engine::Alignment::MiddleLeft);

    // The left column descends in steps of 110: a height of 90 and a gap of 20.
    Panel(root, "Red Panel", Rect(24, 330, 240, 90), Color { 0.86f, 0.24f, 0.20f });
    Panel(root, "Green Panel", Rect(24, 220, 240, 90), Color { 0.20f, 0.70f, 0.32f });

    const Color amber { 0.95f, 0.68f, 0.15f };
    engine::Image& buttonImage = Panel(root, "Button", Rect(24, 110, 240, 90), amber);
    auto& button = buttonImage.sceneObject().AddComponent<ClickCounter>();
    engine::Text& caption = Label(buttonImage.transform(), "Caption", "Нажми меня", 28.0f,
        Rect(0, 0, 240, 90), Color { 0.12f, 0.10f, 0.05f }, engine::Alignment::MiddleCenter);
    // Without this link clicks would still be counted but the caption would never change.
    button.label = engine::Ref<engine::Text>(caption);
    button.setTargetGraphic(&buttonImage);
    // The first tint repeats the panel's own amber, so the button looks the same before and after
    // Selectable starts to colour it.
    button.setTint(engine::ColorTint { amber, Color { 1.0f, 0.80f, 0.35f }, Color { 0.75f, 0.50f, 0.08f },
        Color { 0.6f, 0.6f, 0.6f, 0.5f } });

    // A mask clips a child much wider than itself; a group fades a stripe inside it.
    engine::Image& window
        = Panel(root, "Masked Window", Rect(24, 20, 240, 70), Color { 0.30f, 0.30f, 0.34f });
    window.sceneObject().AddComponent<engine::Mask>();
    // The stripe runs from -200 to 440 in a window 240 wide, so 200 pixels on each side are there
    // for the mask to cut off. At 20 to 50 of 70 it is centred vertically.
    engine::Image& wide = Panel(window.transform(), "Wide Stripe", Rect(-200, 20, 640, 30), Color::Magenta());
    wide.sceneObject().AddComponent<engine::CanvasGroup>().setAlpha(0.5f);

    Label(root, "Panorama Caption", "360°", 22.0f, Rect(290, 420, 320, 30), Color::White(),
        engine::Alignment::MiddleCenter);
    RawView(root, "Panorama View", Rect(290, 60, 320, 360), sphereView);

    Label(root, "Video Caption", "Видео", 22.0f, Rect(630, 380, 306, 30), Color::White(),
        engine::Alignment::MiddleCenter);
    // 306 × 172 is slightly smaller than the 320 × 180 target but has nearly the same proportions,
    // so the video is scaled down without visible distortion.
    RawView(root, "Video View", Rect(630, 200, 306, 172), videoView);
}

} // namespace demo

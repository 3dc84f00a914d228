/*
 * Reads the app's look from disk and assembles styled, placed UI elements from it. Look::Load runs
 * first, since the surfaces, labels and controls built here take their colours, sprites and click
 * sound from the Look they are given. Span and Surface are the bases: Fill goes through the one,
 * Picture, Button and Toggle through the other. The profile helpers describe a place per window
 * orientation and Orient attaches them to an element, while TurningFrame and EdgeSplit compute
 * their own rect from the current parent size each time Apply runs.
 */
#include "scene/SceneKit.h"

#include "engine/core/SceneObject.h"
#include "engine/media/SoundClip.h"
#include "engine/platform/Localization.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Fitters.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "foundation/Log.h"
#include "screens/ContentImageUi.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiToggle.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace podium {

namespace {

using engine::Vec2;

// A file that can't be opened reads as zero bytes, so missing, empty and undecodable files all end
// in the same warning and a null result. Callers have to accept null; Surface, for one, then draws
// a flat rectangle.
std::shared_ptr<engine::Texture> LoadSprite(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = engine::Texture::Create(1, 1, engine::TextureFormat::RGBA8);
    if (bytes.empty() || !texture->Decode(bytes)) {
        // Testing the flag first spares building the message when warnings are off.
        if (Log::canWarning)
            Log::Warning("[Look] Sprite not loaded: " + file.string());
        return nullptr;
    }
    return texture;
}

// The colours a control of a style takes in its three pointer states.
struct StyleColors {
    const char* fill;
    const char* hover;
    const char* down;
    const char* caption;
};

// Returns palette ids, not colours, because Button needs both: the fill id is resolved at once for
// the first drawing, and the ids go into the button's tint.
StyleColors ColorsOf(SceneKit::ButtonStyle style)
{
    switch (style) {
    case SceneKit::ButtonStyle::Primary:
        return { "accent", "accentHover", "accentPressed", "onAccent" };
    case SceneKit::ButtonStyle::Secondary:
        return { "surfaceRaised", "surfaceHover", "surfacePressed", "text" };
    case SceneKit::ButtonStyle::Danger:
        return { "danger", "dangerHover", "dangerPressed", "onAccent" };
    // Flat leaves the switch for the final return, which also gives the function a result for a
    // value outside the enum.
    case SceneKit::ButtonStyle::Flat:
        break;
    }
    return { "transparent", "surfaceHover", "surfacePressed", "accent" };
}

} // namespace

// Without a palette every id gives white, so a Look that was never loaded can still be drawn with.
engine::Color Look::Color(std::string_view id) const
{
    return palette ? palette->Get(id) : engine::Color::White();
}

Look Look::Load(const std::filesystem::path& resourceDir)
{
    Look look;
    try {
        look.palette = GlobalColorData::Load(resourceDir / "palette.json");
    } catch (const std::exception& error) {
        if (Log::canError)
            Log::Error(std::string("[Look] The palette is not loaded [") + error.what() + "]");
        // An empty palette replaces one that failed to load. Controls share this pointer, so after
        // Load it is never null.
        look.palette = std::make_shared<GlobalColorData>();
    }
    engine::Localization::LoadFile(resourceDir / "localization.json");
    look.rounded = LoadSprite(resourceDir / "sprites" / "rounded.png");
    // Set whether or not the sprite loaded; Surface reads it only when `rounded` is present.
    look.roundedBorder = 24.0f;
    look.circle = LoadSprite(resourceDir / "sprites" / "circle.png");
    look.iconBackspace = LoadSprite(resourceDir / "sprites" / "backspace.png");
    look.iconLock = LoadSprite(resourceDir / "sprites" / "lock.png");
    look.soundClick = engine::SoundClip::LoadWav(resourceDir / "sounds" / "click.wav");
    if (!look.soundClick && Log::canWarning)
        Log::Warning("[Look] The click sound is not loaded");
    return look;
}

namespace SceneKit {

// The cast is unchecked: the object must have been created with a RectTransform, as
// engine::CreateUiObject and the factory's elements are used here. A plain transform would be
// undefined behaviour.
engine::RectTransform& RectOf(engine::SceneObject& object)
{
    return static_cast<engine::RectTransform&>(object.transform());
}

// The upper-right offset is negated because offsets point right and up, so moving that corner
// inwards is negative. An inset of 8 in a 200 by 100 parent leaves 184 by 84.
void Fill(engine::SceneObject& object, float inset)
{
    Span(object, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { inset, inset }, Vec2 { -inset, -inset });
}

void Place(engine::SceneObject& object, Vec2 anchor, Vec2 offset, Vec2 size)
{
    engine::RectTransform& rect = RectOf(object);
    // Both anchors on one point make the size delta the size itself; with the anchors apart it
    // would be added to the parent's span.
    rect.setAnchors(anchor, anchor);
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    rect.setAnchoredPosition(offset);
    rect.setSizeDelta(size);
}

// Each axis is fixed or elastic depending on its anchors. With both x anchors at 0 and x offsets
// 10 and 110 the width stays 100 in any parent; with anchors 0 and 1 and offsets 10 and -10 it is
// the parent's width less 20.
void Span(engine::SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(anchorMin, anchorMax);
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    // Clears what an earlier placement left, so the corner offsets start from a rect that equals
    // its anchor span.
    rect.setAnchoredPosition(Vec2 { 0.0f, 0.0f });
    rect.setSizeDelta(Vec2 { 0.0f, 0.0f });
    rect.setOffsetMin(offsetMin);
    rect.setOffsetMax(offsetMax);
}

UiCanvas& Panel(engine::Transform& parent, const std::string& name)
{
    engine::SceneObject& object = engine::CreateUiObject(name, &parent);
    Fill(object);
    object.AddComponent<engine::Canvas>();
    object.AddComponent<engine::CanvasGroup>();
    object.AddComponent<engine::Raycaster>();
    // Added last, so the Canvas, CanvasGroup and Raycaster are already on the object when it
    // arrives.
    auto& panel = object.AddComponent<UiCanvas>();
    panel.durationShow = 0.15f;
    panel.durationHide = 0.15f;
    return panel;
}

engine::Image& Surface(engine::Transform& parent, const std::string& name, const Look& look,
    std::string_view colorId, bool rounded)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name);
    image.setColor(look.Color(colorId));
    // Needs the sprite as well as the request: without it the image keeps its plain rectangle,
    // still in the right colour.
    if (rounded && look.rounded) {
        image.setTexture(look.rounded);
        image.setMode(engine::ImageMode::NineSlice);
        const float border = look.roundedBorder;
        image.setBorder(engine::SliceBorder { border, border, border, border });
        image.setPixelsPerUnit(2.0f);
    }
    return image;
}

engine::Text& Label(engine::Transform& parent, const std::string& name, const std::string& text, float size,
    const Look& look, std::string_view colorId, engine::Alignment alignment)
{
    engine::Text& label = engine::Factory::CreateText(parent, name, text, size);
    label.setColor(look.Color(colorId));
    label.setAlignment(alignment);
    // A caption lies over its control's image, so it must let presses through to the image
    // beneath.
    label.setHitTestable(false);
    return label;
}

// Two objects share the work: the frame carries the mask and the ContentImageUi, and its child
// draws the picture. The frame is what callers place, so the child's fitting never disturbs their
// layout.
ContentImageUi& Picture(engine::Transform& parent, const std::string& name, const Look& look)
{
    engine::Image& frame = Surface(parent, name, look, "surfacePressed");
    frame.setHitTestable(false);
    // CoverParent lets the picture exceed the box, and the mask cuts off the excess. A 16:9
    // picture in a 100 by 60 box is drawn about 107 by 60, losing some 3 units on each side.
    frame.sceneObject().AddComponent<engine::Mask>();
    engine::SceneObject& pictureObject = engine::CreateUiObject("Picture", &frame.transform());
    Fill(pictureObject);
    auto& picture = pictureObject.AddComponent<engine::RawImage>();
    picture.setHitTestable(false);
    auto& fitter = pictureObject.AddComponent<engine::AspectFitter>();
    fitter.setMode(engine::AspectMode::CoverParent);
    auto& image = frame.sceneObject().AddComponent<ContentImageUi>();
    image.image = engine::Ref<engine::RawImage>(picture);
    image.fitter = engine::Ref<engine::AspectFitter>(fitter);
    image.loadType = ContentImageUi::LoadType::Custom;
    image.disposeType = ContentImageUi::DisposeType::AtDestroy;
    return image;
}

UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& buttonId,
    const std::string& caption, float captionSize, const Look& look, ButtonStyle style)
{
    // The image is coloured with the same id that becomes the tint's normal colour, so the button
    // looks the same before and after its first tint.
    const StyleColors colors = ColorsOf(style);
    engine::Image& image = Surface(parent, name, look, colors.fill);
    engine::SceneObject& object = image.sceneObject();
    object.AddComponent<engine::CanvasGroup>();
    auto& button = object.AddComponent<UiButton>();
    button.buttonId = buttonId;
    button.globalColorData = look.palette;
    UiButton::GraphicColors tint;
    tint.graphic = engine::Ref<engine::Graphic>(image);
    tint.normalId = colors.fill;
    tint.hoverId = colors.hover;
    tint.downId = colors.down;
    button.colors.push_back(std::move(tint));
    button.scaleDown = 0.97f;
    // Null when the click sound failed to load.
    button.soundClick = look.soundClick;
    button.soundClickVolume = 0.4f;
    button.disabledAlpha = 0.4f;
    // An empty caption creates no label and leaves `captionSize` unused, which suits buttons whose
    // contents are built by the caller.
    if (!caption.empty()) {
        engine::Text& label
            = Label(object.transform(), "Caption", caption, captionSize, look, colors.caption);
        Fill(label.sceneObject(), 8.0f);
    }
    return button;
}

UiToggle& Toggle(engine::Transform& parent, const std::string& name, const std::string& toggleId,
    const std::string& caption, float captionSize, const Look& look)
{
    engine::Image& image = Surface(parent, name, look, "surfaceRaised");
    engine::SceneObject& object = image.sceneObject();
    object.AddComponent<engine::CanvasGroup>();
    auto& toggle = object.AddComponent<UiToggle>();
    toggle.toggleId = toggleId;
    toggle.globalColorData = look.palette;
    // Only the background is tinted. The caption is not in `colors`, so it keeps the "text" colour
    // whether the toggle is on or off.
    UiToggle::GraphicColors tint;
    tint.graphic = engine::Ref<engine::Graphic>(image);
    tint.offId = "surfaceRaised";
    tint.hoverOffId = "surfaceHover";
    tint.downOffId = "surfacePressed";
    tint.onId = "accent";
    tint.hoverOnId = "accentHover";
    tint.downOnId = "accentPressed";
    toggle.colors.push_back(std::move(tint));
    toggle.soundOn = look.soundClick;
    toggle.soundOnVolume = 0.4f;
    if (!caption.empty()) {
        engine::Text& label = Label(object.transform(), "Caption", caption, captionSize, look, "text");
        Fill(label.sceneObject(), 6.0f);
    }
    return toggle;
}

// Takes the same corner offsets as Span, so a place can be moved between the two without
// converting its numbers.
Profile Spanned(UiLayoutRect::AnchorPreset preset, UiLayoutRect::StretchMode stretch, Vec2 offsetMin,
    Vec2 offsetMax, engine::Transform* parent, int32_t siblingIndex)
{
    Profile profile;
    profile.parent = parent ? engine::Ref<engine::Transform>(*parent) : engine::Ref<engine::Transform>();
    profile.siblingIndex = siblingIndex;
    profile.anchorPreset = preset;
    profile.stretch = stretch;
    profile.setPivot = true;
    profile.setPadding = true;
    profile.paddingMin = offsetMin;
    // Padding counts inwards from each side, while an upper-right offset is negative when it
    // insets. An `offsetMax` of (-10, -10) becomes a padding of (10, 10); the lower-left corner
    // already has the right sign.
    profile.paddingMax = -offsetMax;
    return profile;
}

Profile Stretched(engine::Transform* parent, int32_t siblingIndex)
{
    return Spanned(UiLayoutRect::AnchorPreset::Stretch, UiLayoutRect::StretchMode::Both, Vec2 { 0.0f, 0.0f },
        Vec2 { 0.0f, 0.0f }, parent, siblingIndex);
}

// Sets no anchors, size or padding: these stay at the profile's defaults, as the group decides
// where its children go.
Profile InGroup(engine::Transform& parent, int32_t siblingIndex)
{
    Profile profile;
    profile.parent = engine::Ref<engine::Transform>(parent);
    profile.siblingIndex = siblingIndex;
    return profile;
}

Profile Centred(Vec2 size, float scale, Vec2 offset)
{
    Profile profile;
    profile.anchorPreset = UiLayoutRect::AnchorPreset::MiddleCenter;
    profile.setPivot = true;
    profile.widthMode = UiLayoutRect::SizeMode::Absolute;
    profile.widthValue = size.x;
    profile.heightMode = UiLayoutRect::SizeMode::Absolute;
    profile.heightValue = size.y;
    profile.setPositionOffset = true;
    profile.offsetPixels = offset;
    // Kept apart from the size, so the content is still laid out for the full design: a 400 by 300
    // card at scale 0.5 covers 200 by 150.
    profile.scale = scale;
    return profile;
}

// Adds a new UiLayoutRect on every call, so call it once per object. FillAreas comes through here
// too, so an object takes one or the other.
UiLayoutRect& Orient(engine::SceneObject& object, const Profile& portrait, const Profile& landscape)
{
    auto& layout = object.AddComponent<UiLayoutRect>();
    layout.portrait = portrait;
    layout.landscape = landscape;
    return layout;
}

void TakeTheRest(engine::SceneObject& object)
{
    // Reuses an element that is already there, so heights set on it earlier are kept.
    auto* element = object.GetComponent<engine::LayoutElement>();
    if (!element)
        element = &object.AddComponent<engine::LayoutElement>();
    element->setMinWidth(0.0f);
    // A preferred width of zero keeps long content from claiming space; the flexible width then
    // takes what is left. Beside a 500-wide sibling in a 900-wide row without spacing, that is
    // 400.
    element->setPreferredWidth(0.0f);
    element->setFlexibleWidth(1.0f);
}

// Both frames exist in either orientation; the elements move between them. The result holds
// references to their transforms, so it must not be used after the frames are destroyed.
Areas MakeAreas(engine::Transform& parent, const std::string& name, const Area& portrait, const Area& landscape)
{
    engine::SceneObject& tall = engine::CreateUiObject(name + " Portrait", &parent);
    Span(tall, portrait.anchorMin, portrait.anchorMax, portrait.offsetMin, portrait.offsetMax);
    engine::SceneObject& wide = engine::CreateUiObject(name + " Landscape", &parent);
    Span(wide, landscape.anchorMin, landscape.anchorMax, landscape.offsetMin, landscape.offsetMax);
    return Areas { tall.transform(), wide.transform() };
}

UiLayoutRect& FillAreas(engine::SceneObject& object, const Areas& areas, int32_t siblingIndex)
{
    return Orient(
        object, Stretched(&areas.portrait, siblingIndex), Stretched(&areas.landscape, siblingIndex));
}

// Either stretches over the parent or keeps a fixed design size, centred and scaled to fit. It
// does nothing without a RectTransform on both this object and its parent.
void TurningFrame::Apply()
{
    auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
    const engine::RectTransform* parent = rect ? rect->parentRectTransform() : nullptr;
    if (!parent)
        return;
    const Vec2 room = parent->size();
    const bool tall = room.y >= room.x;
    const Vec2 design = tall ? tallSize : wideSize;
    // A wide room uses the design whenever its sizes are positive; a tall one only when it is
    // squatter than the design. For a `tallSize` of 500 by 900 (ratio 1.8), a 600 by 900 room
    // (1.5) is fixed and a 500 by 1000 room (2.0) is stretched. A square room counts as tall, and
    // the test on `room.x` comes before the division by it.
    const bool fixed = design.x > 0.0f && design.y > 0.0f && room.x > 0.0f
        && (!tall || room.y / room.x < design.y / design.x);
    engine::RectGeometry geometry;
    geometry.pivot = Vec2 { 0.5f, 0.5f };
    float scale = 1.0f;
    if (fixed) {
        geometry.anchorMin = geometry.anchorMax = Vec2 { 0.5f, 0.5f };
        geometry.sizeDelta = design;
        // The smaller ratio keeps the whole design visible: 1000 by 600 in a 1200 by 660 room
        // gives min(1.2, 1.1) = 1.1, drawn 1100 by 660.
        scale = std::min(room.x / design.x, room.y / design.y);
    } else {
        geometry.anchorMin = Vec2 { 0.0f, 0.0f };
        geometry.anchorMax = Vec2 { 1.0f, 1.0f };
        geometry.sizeDelta = Vec2 { 0.0f, 0.0f };
    }
    // Writes only on a difference, so repeated calls in an unchanged room leave the rect
    // untouched.
    if (geometry != rect->geometry())
        rect->setGeometry(geometry);
    const engine::Vec3 scaled { scale, scale, scale };
    if (rect->localScale() != scaled)
        rect->setLocalScale(scaled);
}

// Hands `edge` to the remapper so it can be redirected; Apply follows whatever it refers to
// afterwards.
void EdgeSplit::RemapRefs(engine::RefRemap& remap) { remap(edge); }

// Places this object on one side of a vertical line, the right edge of `edge`. That element may
// sit elsewhere in the tree, so the line is measured in world space and converted to the parent's
// units by the ratio of `room.x` to the drawn width.
void EdgeSplit::Apply()
{
    auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
    const engine::RectTransform* parent = rect ? rect->parentRectTransform() : nullptr;
    const engine::RectTransform* line = edge.get();
    if (!parent || !line)
        return;
    const Vec2 room = parent->size();
    const engine::Rect drawn = parent->WorldBoundingRect();
    // A parent with no width yet has no usable ratio, and dividing by the drawn width would fail;
    // the rect keeps its last place.
    if (room.x <= 0.0f || drawn.width <= 0.0f)
        return;
    // Where the edge ends, in the parent's units from its left side.
    const float split
        = std::clamp((line->WorldBoundingRect().xMax() - drawn.x) * room.x / drawn.width, 0.0f, room.x);
    // Starts from the configured offsets each time, so repeated calls don't add up. With a room of
    // 800 drawn 400 wide from x = 100 and an edge ending at 300, the split is (300 - 100) * 800 /
    // 400 = 400.
    Vec2 low = offsetMin;
    Vec2 high = offsetMax;
    if (part == Part::Left)
        high.x += split - room.x;
    else
        low.x += split;
    // The anchors come first because the offsets compared and set below are relative to them.
    if (rect->anchorMin() != Vec2 { 0.0f, 0.0f } || rect->anchorMax() != Vec2 { 1.0f, 1.0f })
        rect->setAnchors(Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f });
    if (rect->offsetMin() != low)
        rect->setOffsetMin(low);
    if (rect->offsetMax() != high)
        rect->setOffsetMax(high);
}

} // namespace SceneKit

} // namespace podium

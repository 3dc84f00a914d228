#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Fwd.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Fwd.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"
#include "toolkit/GlobalColorData.h"
#include "toolkit/UiLayoutRect.h"
#include "toolkit/UiSound.h"

#include <filesystem>
#include <memory>
#include <string>

namespace podium {

// What every screen builder draws with: the palette, the rounded sprites and the controls' sounds, all
// read from the app's resource folder. A missing file leaves its part plain (flat colours, no sound)
// and is logged; the app still starts.
struct Look {
    GlobalColorDataPtr palette;
    // A white rounded rectangle for nine-slice drawing, and the pixels of its rounded border.
    std::shared_ptr<engine::Texture> rounded;
    float roundedBorder { 0.0f };
    // A white disc, for badges and the keypad's keys.
    std::shared_ptr<engine::Texture> circle;
    std::shared_ptr<engine::Texture> iconBackspace;
    std::shared_ptr<engine::Texture> iconLock;
    UiSoundClipPtr soundClick;

    engine::Color Color(std::string_view id) const;

    // Reads the folder's palette.json, localization.json (into the engine's localisation), sprites/ and
    // sounds/.
    static Look Load(const std::filesystem::path& resourceDir);
};

// Small building steps shared by the screen builders. Sizes are canvas units (the window's pixels at
// the reference size); colours are palette ids.
namespace SceneKit {

engine::RectTransform& RectOf(engine::SceneObject& object);
// Stretches the object over its parent, inset by `inset` on every side.
void Fill(engine::SceneObject& object, float inset = 0.0f);
// Anchors the object at a point of its parent (0..1 on each axis) with a fixed size, by its centre.
void Place(engine::SceneObject& object, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);
// Spans the parent between two anchors, with pixel offsets of the lower-left and upper-right corners.
void Span(engine::SceneObject& object, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 offsetMin,
    engine::Vec2 offsetMax);

// A panel (Canvas, CanvasGroup, Raycaster, UiCanvas) over its whole parent, hidden at start.
UiCanvas& Panel(engine::Transform& parent, const std::string& name);
// A flat or rounded (nine-slice) background in a palette colour.
engine::Image& Surface(engine::Transform& parent, const std::string& name, const Look& look,
    std::string_view colorId, bool rounded = true);
// A label that takes no taps.
engine::Text& Label(engine::Transform& parent, const std::string& name, const std::string& text, float size,
    const Look& look, std::string_view colorId = "text",
    engine::Alignment alignment = engine::Alignment::MiddleCenter);

// A picture box for a content image: a rounded placeholder with the picture covering it, loaded when
// code asks and given back when the box is destroyed.
ContentImageUi& Picture(engine::Transform& parent, const std::string& name, const Look& look);

enum class ButtonStyle { Primary, Secondary, Danger, Flat };
// A rounded button with a caption filling it; colours for normal, hover and pressed from the palette,
// half opacity when not interactable, the click sound.
UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& buttonId,
    const std::string& caption, float captionSize, const Look& look,
    ButtonStyle style = ButtonStyle::Primary);
// A rounded toggle with a caption: accent when on, raised surface when off.
UiToggle& Toggle(engine::Transform& parent, const std::string& name, const std::string& toggleId,
    const std::string& caption, float captionSize, const Look& look);

// --- Turning the window. An element that takes another place when the window is wide carries a
// UiLayoutRect with one profile per orientation; it is laid out again within a frame of turning.
using Profile = UiLayoutRect::LayoutProfile;

// Anchored at a preset point of its parent (stretched along the axes `stretch` names), with the corner
// offsets of Span: lower-left `offsetMin`, upper-right `offsetMax`. With `parent` set, the element moves
// under it, to place `siblingIndex`.
Profile Spanned(UiLayoutRect::AnchorPreset preset, UiLayoutRect::StretchMode stretch, engine::Vec2 offsetMin,
    engine::Vec2 offsetMax, engine::Transform* parent = nullptr, int32_t siblingIndex = 0);
// Stretched over `parent` (moved under it, to place `siblingIndex`), or over its own parent when null.
Profile Stretched(engine::Transform* parent = nullptr, int32_t siblingIndex = 0);
// Left to the layout group of `parent`, under which it moves, to place `siblingIndex`.
Profile InGroup(engine::Transform& parent, int32_t siblingIndex);
// A fixed size at the centre of its parent, drawn at `scale`: a card keeps its design and shrinks to fit.
Profile Centred(engine::Vec2 size, float scale = 1.0f);

UiLayoutRect& Orient(engine::SceneObject& object, const Profile& portrait, const Profile& landscape);
// In a row, the width the other children leave, whatever the content would prefer.
void TakeTheRest(engine::SceneObject& object);

// Two empty frames in `parent`, one where an element belongs when the window is tall and one where it
// belongs when the window is wide, each given as Span's anchors and corner offsets.
struct Area {
    engine::Vec2 anchorMin;
    engine::Vec2 anchorMax;
    engine::Vec2 offsetMin { 0.0f, 0.0f };
    engine::Vec2 offsetMax { 0.0f, 0.0f };
};
struct Areas {
    engine::Transform& portrait;
    engine::Transform& landscape;
};
Areas MakeAreas(engine::Transform& parent, const std::string& name, const Area& portrait, const Area& landscape);
// Fills the portrait frame when the window is tall and the landscape frame when it is wide, at place
// `siblingIndex` among what else fills them.
UiLayoutRect& FillAreas(engine::SceneObject& object, const Areas& areas, int32_t siblingIndex = 0);

} // namespace SceneKit

} // namespace podium

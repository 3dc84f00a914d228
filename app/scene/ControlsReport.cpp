/*
 * Describes as JSON what the user interface currently shows: controls, texts and filled images,
 * with their places in the window and, for controls, whether a tap would reach them. Describe
 * takes the list of drawn objects once, and all sections are filtered against it, so they agree on
 * what was visible. Positions are worked out with y pointing up and reported with y pointing down.
 * OnUpdate writes the report to a file at a set interval, and does nothing while no file is set.
 */
#include "scene/ControlsReport.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "foundation/Log.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiEvents.h"
#include "toolkit/UiToggle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

namespace podium {

namespace {

using Json = nlohmann::ordered_json;

// Anything drawn with less opacity than this is taken as not seen (a panel fading out).
constexpr float VisibleAlpha = 0.05f;

// Names are put in front while climbing, so the root comes first, as in "Canvas/Panel/Ok".
// Siblings that share a name get the same path.
std::string PathOf(const engine::SceneObject& object)
{
    std::string path = object.name();
    for (const engine::SceneObject* parent = object.parent(); parent; parent = parent->parent())
        path = parent->name() + "/" + path;
    return path;
}

bool IsSelfOrAncestor(const engine::SceneObject& ancestor, const engine::SceneObject* object)
{
    for (; object; object = object->parent()) {
        if (object == &ancestor)
            return true;
    }
    return false;
}

// The objects drawn last frame, each with the clip its first visible graphic was drawn with.
std::map<const engine::SceneObject*, std::optional<engine::Rect>> DrawnObjects()
{
    std::map<const engine::SceneObject*, std::optional<engine::Rect>> drawn;
    // An object can appear in the draw list several times; emplace ignores all but its first entry
    // that is opaque enough. An empty clip means the item was drawn unclipped.
    for (const engine::UiDrawItem& item : engine::Ui::drawList()) {
        const engine::SceneObject* object = item.object.get();
        if (object && item.alpha >= VisibleAlpha)
            drawn.emplace(object, item.clip);
    }
    return drawn;
}

// The part of the object's rect that was drawn, in window pixels from the top-left; empty when neither
// it nor anything under it was drawn, or when it was clipped away.
std::optional<engine::Rect> VisibleRect(const engine::SceneObject& object,
    const std::map<const engine::SceneObject*, std::optional<engine::Rect>>& drawn)
{
    // An object whose transform is not a RectTransform has no interface rect to report.
    const auto* rect = dynamic_cast<const engine::RectTransform*>(&object.transform());
    if (!rect)
        return std::nullopt;
    // The object's own graphic tells its clip; without one, what was drawn under it does, together: a
    // picture inside it clipped by a mask of its own must not shrink the object to that picture.
    std::optional<std::optional<engine::Rect>> clip;
    // The outer optional tells whether anything was drawn, the inner one whether that was clipped.
    // The map is ordered by address, so descendants may be met before the object itself; its own
    // entry then replaces what they gathered and ends the search.
    for (const auto& [drawnObject, drawnClip] : drawn) {
        if (drawnObject == &object) {
            clip = drawnClip;
            break;
        }
        if (!IsSelfOrAncestor(object, drawnObject))
            continue;
        // The first descendant supplies the starting clip. After that, one unclipped descendant
        // makes the whole result unclipped, and it stays so; otherwise the clips are joined, so
        // spans of 0 to 100 and 50 to 200 become 0 to 200.
        if (!clip || !*clip || !drawnClip)
            clip = clip ? std::optional<engine::Rect>() : drawnClip;
        else
            clip = std::optional<engine::Rect>(engine::Rect::MinMaxRect(std::min((*clip)->x, drawnClip->x),
                std::min((*clip)->y, drawnClip->y), std::max((*clip)->xMax(), drawnClip->xMax()),
                std::max((*clip)->yMax(), drawnClip->yMax())));
    }
    if (!clip)
        return std::nullopt;
    engine::Rect bounds = rect->WorldBoundingRect();
    if (*clip)
        bounds = bounds.Intersection(**clip);
    // Less than one pixel in either direction counts as not visible, so a reported width or height
    // is at least 1.
    if (bounds.width < 1.0f || bounds.height < 1.0f)
        return std::nullopt;
    const float screenHeight = engine::Ui::screenSize().y;
    // Flips y: on a screen 1080 high, a rect from 100 to 150 above the bottom gets its top at 1080
    // - 150 = 930.
    return engine::Rect(bounds.x, screenHeight - bounds.yMax(), bounds.width, bounds.height);
}

void PutRect(Json& entry, const engine::Rect& rect)
{
    // Adding a half before the cast rounds non-negative values to the nearest pixel: 10.4 gives 10
    // and 10.6 gives 11.
    entry["x"] = static_cast<int>(rect.x + 0.5f);
    entry["y"] = static_cast<int>(rect.y + 0.5f);
    entry["w"] = static_cast<int>(rect.width + 0.5f);
    entry["h"] = static_cast<int>(rect.height + 0.5f);
}

// Whether a tap at the centre of the window rect lands on the object or something inside it.
bool ReachesCentre(const engine::SceneObject& object, const engine::Rect& windowRect)
{
    const float screenHeight = engine::Ui::screenSize().y;
    // The raycast takes y from the bottom, so the flip made by VisibleRect is undone: a top of 930
    // and a height of 50 give 1080 - 955 = 125.
    const engine::Vec2 centre { windowRect.x + windowRect.width * 0.5f,
        screenHeight - (windowRect.y + windowRect.height * 0.5f) };
    const auto hits = engine::Ui::Raycast(centre);
    // Only the front hit counts, so a control covered at its centre by something outside it is
    // reported as not hit.
    return !hits.empty() && IsSelfOrAncestor(object, hits.front().object.get());
}

// The type tests must be if constexpr: branches for other control types are then not compiled, so
// a type need not have a buttonId, a toggleId or an interactable method.
template <typename Control>
void AddControls(Json& controls, const char* kind,
    const std::map<const engine::SceneObject*, std::optional<engine::Rect>>& drawn)
{
    for (Control* control : engine::FindAll<Control>()) {
        if (!control->IsActiveAndEnabled())
            continue;
        const engine::SceneObject& object = control->sceneObject();
        // A control without a graphic of its own is still reported when something under it was
        // drawn.
        const auto rect = VisibleRect(object, drawn);
        if (!rect)
            continue;
        Json entry;
        if constexpr (std::is_same_v<Control, UiButton>)
            entry["id"] = control->buttonId;
        else if constexpr (std::is_same_v<Control, UiToggle>)
            entry["id"] = control->toggleId;
        else
            entry["id"] = "";
        entry["kind"] = kind;
        entry["path"] = PathOf(object);
        PutRect(entry, *rect);
        if constexpr (std::is_same_v<Control, UiEvents>)
            entry["interactable"] = true;
        else
            entry["interactable"] = control->interactable();
        // Independent of the interactable value: a disabled control can be hit, and an enabled one
        // can be covered.
        entry["hit"] = ReachesCentre(object, *rect);
        if constexpr (std::is_same_v<Control, UiToggle>)
            entry["on"] = control->isOn();
        controls.push_back(std::move(entry));
    }
}

} // namespace

std::string ControlsReport::Describe()
{
    const auto drawn = DrawnObjects();
    Json report;
    report["frame"] = engine::Time::frameCount();
    report["screen"] = Json { { "w", engine::Ui::screenSize().x }, { "h", engine::Ui::screenSize().y } };
    Json controls = Json::array();
    AddControls<UiButton>(controls, "button", drawn);
    AddControls<UiToggle>(controls, "toggle", drawn);
    AddControls<UiEvents>(controls, "surface", drawn);
    report["controls"] = std::move(controls);
    Json texts = Json::array();
    for (engine::Text* text : engine::FindAll<engine::Text>()) {
        // The text's own object must have been drawn. VisibleRect alone is not enough, as it also
        // accepts an object for what was drawn beneath it.
        if (!text->IsActiveAndEnabled() || text->text().empty() || !drawn.contains(&text->sceneObject()))
            continue;
        const auto rect = VisibleRect(text->sceneObject(), drawn);
        if (!rect)
            continue;
        Json entry;
        entry["text"] = text->text();
        entry["path"] = PathOf(text->sceneObject());
        PutRect(entry, *rect);
        texts.push_back(std::move(entry));
    }
    report["texts"] = std::move(texts);
    // Progress fills and other filled images, with how far they are filled.
    Json fills = Json::array();
    for (engine::Image* image : engine::FindAll<engine::Image>()) {
        if (image->mode() != engine::ImageMode::Filled || !image->IsActiveAndEnabled()
            || !drawn.contains(&image->sceneObject()))
            continue;
        const auto rect = VisibleRect(image->sceneObject(), drawn);
        if (!rect)
            continue;
        Json entry;
        entry["path"] = PathOf(image->sceneObject());
        entry["amount"] = image->fillAmount();
        PutRect(entry, *rect);
        fills.push_back(std::move(entry));
    }
    report["fills"] = std::move(fills);
    return report.dump(1);
}

void ControlsReport::OnUpdate()
{
    const double now = engine::Time::realTime();
    if (file.empty() || now < _nextWrite)
        return;
    // Moved on before the write is tried, so a failing write is repeated once per period and not
    // on every frame.
    _nextWrite = now + period;
    // The report is built beside the target and then renamed over it, so a reader does not meet a
    // half-written file under the final name.
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        // The inner block closes the stream, which flushes the rest of the text, before the rename
        // below.
        std::ofstream out(temporary, std::ios::trunc);
        out << Describe();
        if (!out) {
            if (Log::canWarning)
                Log::Warning("[ControlsReport] Cannot write " + temporary.string());
            return;
        }
    }
    std::error_code error;
    // The error_code form reports failure without throwing; the target then keeps the previous
    // report until a later period succeeds.
    std::filesystem::rename(temporary, file, error);
    if (error && Log::canWarning)
        Log::Warning("[ControlsReport] Cannot replace " + file.string() + " [" + error.message() + "]");
}

} // namespace podium

#include "scene/SceneKit.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Localization.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"

#include <map>

namespace podium {

namespace {

using engine::Vec2;

const std::map<std::string, engine::Color, std::less<>>& Palette()
{
    static const std::map<std::string, engine::Color, std::less<>> palette {
        { "background", { 0.0706f, 0.0824f, 0.1098f } },
        { "surface", { 0.1059f, 0.1255f, 0.1882f } },
        { "surfaceRaised", { 0.149f, 0.1765f, 0.251f } },
        { "surfaceHover", { 0.1843f, 0.2196f, 0.3137f } },
        { "surfacePressed", { 0.2275f, 0.2706f, 0.3765f } },
        { "accent", { 0.1843f, 0.502f, 0.9294f } },
        { "accentHover", { 0.2902f, 0.5765f, 0.949f } },
        { "accentPressed", { 0.1137f, 0.3843f, 0.7686f } },
        { "onAccent", { 1.0f, 1.0f, 1.0f } },
        { "text", { 0.949f, 0.9569f, 0.9725f } },
        { "textMuted", { 0.5922f, 0.6275f, 0.702f } },
        { "danger", { 0.898f, 0.2824f, 0.302f } },
        { "dangerHover", { 0.9333f, 0.3922f, 0.4078f } },
        { "dangerPressed", { 0.7569f, 0.2118f, 0.2314f } },
        { "success", { 0.1882f, 0.6431f, 0.4235f } },
        { "warning", { 0.95f, 0.68f, 0.22f } },
        { "shade", { 0.0f, 0.0f, 0.0f, 0.6f } },
        { "transparent", { 0.0f, 0.0f, 0.0f, 0.0f } },
        { "progressTrack", { 0.149f, 0.1765f, 0.251f } },
        { "cover", { 0.0f, 0.0f, 0.0f, 0.4f } },
        { "divider", { 0.2f, 0.23f, 0.3f } },
    };
    return palette;
}

struct StyleColors {
    const char* fill;
    const char* hover;
    const char* down;
    const char* caption;
};

StyleColors ColorsOf(SceneKit::ButtonStyle style)
{
    switch (style) {
    case SceneKit::ButtonStyle::Primary:
        return { "accent", "accentHover", "accentPressed", "onAccent" };
    case SceneKit::ButtonStyle::Secondary:
        return { "surfaceRaised", "surfaceHover", "surfacePressed", "text" };
    case SceneKit::ButtonStyle::Danger:
        return { "danger", "dangerHover", "dangerPressed", "onAccent" };
    case SceneKit::ButtonStyle::Flat:
        break;
    }
    return { "transparent", "surfaceHover", "surfacePressed", "accent" };
}

} // namespace

engine::Color Look::Color(std::string_view id) const
{
    const auto found = Palette().find(id);
    return found == Palette().end() ? engine::Color::White() : found->second;
}

Look Look::Load(const std::filesystem::path& resourceDir)
{
    if (const auto terms = resourceDir / "localization.json"; std::filesystem::exists(terms))
        engine::Localization::LoadFile(terms);
    return Look {};
}

namespace SceneKit {

engine::RectTransform& RectOf(engine::SceneObject& object)
{
    return static_cast<engine::RectTransform&>(object.transform());
}

void Fill(engine::SceneObject& object, float inset)
{
    Span(object, Vec2 { 0.0f, 0.0f }, Vec2 { 1.0f, 1.0f }, Vec2 { inset, inset }, Vec2 { -inset, -inset });
}

void Place(engine::SceneObject& object, Vec2 anchor, Vec2 offset, Vec2 size)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(anchor, anchor);
    rect.setPivot(Vec2 { 0.5f, 0.5f });
    rect.setAnchoredPosition(offset);
    rect.setSizeDelta(size);
}

void Span(engine::SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax)
{
    engine::RectTransform& rect = RectOf(object);
    rect.setAnchors(anchorMin, anchorMax);
    rect.setPivot(Vec2 { 0.5f, 0.5f });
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
    auto& panel = object.AddComponent<UiCanvas>();
    panel.durationShow = 0.15f;
    panel.durationHide = 0.15f;
    return panel;
}

engine::Image& Surface(engine::Transform& parent, const std::string& name, const Look& look,
    std::string_view colorId, bool)
{
    engine::Image& image = engine::Factory::CreateImage(parent, name);
    image.setColor(look.Color(colorId));
    return image;
}

engine::Text& Label(engine::Transform& parent, const std::string& name, const std::string& text, float size,
    const Look& look, std::string_view colorId, engine::Alignment alignment)
{
    engine::Text& label = engine::Factory::CreateText(parent, name, text, size);
    label.setColor(look.Color(colorId));
    label.setAlignment(alignment);
    label.setHitTestable(false);
    return label;
}

UiButton& Button(engine::Transform& parent, const std::string& name, const std::string& buttonId,
    const std::string& caption, float captionSize, const Look& look, ButtonStyle style)
{
    const StyleColors colors = ColorsOf(style);
    engine::Image& image = Surface(parent, name, look, colors.fill);
    engine::SceneObject& object = image.sceneObject();
    object.AddComponent<engine::CanvasGroup>();
    auto& button = object.AddComponent<UiButton>();
    button.buttonId = buttonId;
    UiButton::GraphicColors tint;
    tint.graphic = engine::Ref<engine::Graphic>(image);
    tint.normalColor = look.Color(colors.fill);
    tint.hoverColor = look.Color(colors.hover);
    tint.downColor = look.Color(colors.down);
    button.colors.push_back(std::move(tint));
    button.scaleDown = 0.97f;
    button.disabledAlpha = 0.4f;
    if (!caption.empty()) {
        engine::Text& label = Label(object.transform(), "Caption", caption, captionSize, look, colors.caption);
        Fill(label.sceneObject(), 8.0f);
    }
    return button;
}

} // namespace SceneKit

} // namespace podium

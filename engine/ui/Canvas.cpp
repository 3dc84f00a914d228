/*
 * Fits a screen-space root canvas to the screen and finds the canvas that heads a tree.
 * Activation, reparenting and a change of space each lead to ApplyScreenRect(), which leaves
 * world-space and nested canvases as they are. The scale comes from the root's enabled
 * CanvasScaling, so a nested canvas reports its root's factor.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasScaling.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

namespace engine {

void Canvas::setSpace(CanvasSpace space)
{
    _space = space;
    ApplyScreenRect();
}

bool Canvas::isRoot() const
{
    SceneObject* parent = sceneObject().parent();
    return !parent || !parent->FindInParents<Canvas>(Inactive::Include);
}

Canvas& Canvas::rootCanvas()
{
    // Keeps climbing after a match, so the topmost canvas wins.
    Canvas* root = this;
    for (SceneObject* object = sceneObject().parent(); object; object = object->parent()) {
        if (auto* canvas = object->GetComponent<Canvas>())
            root = canvas;
    }
    return *root;
}

float Canvas::scale() const
{
    Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
    auto* scaling = root.GetComponent<CanvasScaling>();
    if (!scaling || !scaling->enabled())
        return 1.0f;
    return scaling->Factor(Ui::screenSize());
}

void Canvas::ApplyScreenRect()
{
    if (_space != CanvasSpace::Screen || !isRoot())
        return;
    auto* rect = dynamic_cast<RectTransform*>(&transform());
    if (!rect)
        return;
    float factor = scale();
    // Written as a negation so that NaN also falls back to 1 before the division below.
    if (!(factor > 0.0f))
        factor = 1.0f;
    Vec2 screen = Ui::screenSize();
    RectGeometry geometry;
    geometry.anchorMin = { 0.5f, 0.5f };
    geometry.anchorMax = { 0.5f, 0.5f };
    geometry.pivot = { 0.5f, 0.5f };
    // On a 1920 × 1080 screen with factor 2 the rect is 960 × 540, and the local scale brings it
    // back to 1920 × 1080 pixels.
    geometry.sizeDelta = screen / factor;
    rect->setLocalScale({ factor, factor, 1.0f });
    if (rect->geometry() != geometry)
        rect->setGeometry(geometry);
    // The root has no rect above it, so the pivot's local position is the screen centre.
    rect->setLocalPosition(Vec3(screen * 0.5f, 0.0f));
}

void Canvas::OnCreate()
{
    Ui::Install();
    Ui::RegisterCanvas(*this);
}

void Canvas::OnActivate()
{
    ApplyScreenRect();
}

void Canvas::OnParentChanged()
{
    ApplyScreenRect();
}

} // namespace engine

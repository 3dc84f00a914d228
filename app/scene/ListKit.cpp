#include "scene/ListKit.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroups.h"

namespace podium::SceneKit {

namespace {

// The group sizes every child; it stretches them across the axes that expand and leaves them their
// preferred size along the other.
template <typename Layout>
Layout& Stack(engine::SceneObject& object, float spacing, bool expandWidth, bool expandHeight)
{
    auto& layout = object.AddComponent<Layout>();
    layout.setSpacing(spacing);
    layout.setControlWidth(true);
    layout.setControlHeight(true);
    layout.setExpandWidth(expandWidth);
    layout.setExpandHeight(expandHeight);
    return layout;
}

} // namespace

engine::ColumnLayout& Column(engine::SceneObject& object, float spacing)
{
    return Stack<engine::ColumnLayout>(object, spacing, /*expandWidth=*/true, /*expandHeight=*/false);
}

engine::RowLayout& Row(engine::SceneObject& object, float spacing)
{
    return Stack<engine::RowLayout>(object, spacing, /*expandWidth=*/false, /*expandHeight=*/true);
}

engine::LayoutElement& StackHeight(engine::SceneObject& object, float height)
{
    auto& element = object.AddComponent<engine::LayoutElement>();
    element.setMinHeight(height);
    element.setPreferredHeight(height);
    return element;
}

} // namespace podium::SceneKit

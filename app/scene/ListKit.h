#pragma once

namespace engine {
class ColumnLayout;
class LayoutElement;
class RowLayout;
class SceneObject;
} // namespace engine

namespace podium::SceneKit {

// --- The layout groups the screen builders stack their parts with.

// The children stacked from the top, each as wide as the column and as tall as it prefers, `spacing`
// apart.
engine::ColumnLayout& Column(engine::SceneObject& object, float spacing = 0.0f);
// The children side by side from the left, each as tall as the row and as wide as it prefers, `spacing`
// apart.
engine::RowLayout& Row(engine::SceneObject& object, float spacing = 0.0f);
// The height a child of a column takes: `height` at least, and by preference.
engine::LayoutElement& StackHeight(engine::SceneObject& object, float height);

} // namespace podium::SceneKit

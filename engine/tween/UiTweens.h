#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tweens.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;

// Tweens of UI properties; each dies with the component (or rect) it moves.
namespace UiTweens {

TweenBuilder FadeAlpha(CanvasGroup& group, float endAlpha, float duration);
TweenBuilder AnchorPos(RectTransform& rect, Vec2 endPosition, float duration);
TweenBuilder SizeDelta(RectTransform& rect, Vec2 endSize, float duration);
// RGBA lerp of the graphic's colour.
TweenBuilder ColorTo(Graphic& graphic, Color endColor, float duration);
TweenBuilder GraphicAlpha(Graphic& graphic, float endAlpha, float duration);

} // namespace UiTweens

} // namespace engine

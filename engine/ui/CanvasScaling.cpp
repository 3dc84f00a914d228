/*
 * Turns the screen size into a scale factor for a root canvas, and has the canvas on the same
 * object refit its rect when the settings change.
 */
#include "engine/ui/CanvasScaling.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasScaling::SetFixed(float factor)
{
    _mode = ScalingMode::Fixed;
    _fixedFactor = factor > 0.0f ? factor : 1.0f;
    Reapply();
}

void CanvasScaling::SetMatchScreen(Vec2 referenceSize, float match)
{
    _mode = ScalingMode::MatchScreen;
    _referenceSize = referenceSize;
    _match = std::clamp(match, 0.0f, 1.0f);
    Reapply();
}

float CanvasScaling::Factor(Vec2 screenSize) const
{
    if (_mode == ScalingMode::Fixed)
        return _fixedFactor;
    // A zero, negative or NaN dimension yields 1 instead of reaching the logarithms.
    if (!(_referenceSize.x > 0.0f) || !(_referenceSize.y > 0.0f) || !(screenSize.x > 0.0f)
        || !(screenSize.y > 0.0f))
        return 1.0f;
    float widthLog = std::log2(screenSize.x / _referenceSize.x);
    float heightLog = std::log2(screenSize.y / _referenceSize.y);
    // Blending logarithms lets opposite ratios cancel: at match 0.5, twice the reference width and
    // half its height give 2^(0.5 − 0.5) = 1.
    return std::exp2((1.0f - _match) * widthLog + _match * heightLog);
}

void CanvasScaling::Reapply()
{
    if (!IsAlive())
        return;
    if (auto* canvas = GetComponent<Canvas>())
        canvas->ApplyScreenRect();
}

} // namespace engine

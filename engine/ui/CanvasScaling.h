#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

#include <cstdint>

namespace engine {

enum class ScalingMode : int32_t {
    Fixed, // a constant factor
    MatchScreen, // 2^((1−m)·log2(W/refW) + m·log2(H/refH))
};

// How a root canvas scales to the screen; sits on the canvas object.
class CanvasScaling : public Cloneable<CanvasScaling> {
public:
    ScalingMode mode() const { return _mode; }
    float fixedFactor() const { return _fixedFactor; }
    Vec2 referenceSize() const { return _referenceSize; }
    float match() const { return _match; }

    void SetFixed(float factor);
    // match 0 follows the width, 1 the height; clamped to [0, 1].
    void SetMatchScreen(Vec2 referenceSize, float match);

    float Factor(Vec2 screenSize) const;

protected:
    void OnActivate() override { Reapply(); }
    void OnDeactivate() override { Reapply(); }

private:
    void Reapply();

    ScalingMode _mode { ScalingMode::Fixed };
    float _fixedFactor { 1.0f };
    Vec2 _referenceSize { 1080.0f, 1920.0f };
    float _match { 0.0f };
};

} // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Layout.h"

#include <cstdint>

namespace engine {

class RectTransform;

enum class FitMode : int32_t {
    None,
    Min,
    Preferred,
};

// Sizes its own rect to its layout values, per axis, keeping the anchors.
class SizeFitter
    : public Cloneable<SizeFitter>
    , public LayoutController {
public:
    FitMode horizontalFit() const { return _fit[0]; }
    void setHorizontalFit(FitMode fit) { _fit[0] = fit, Changed(); }
    FitMode verticalFit() const { return _fit[1]; }
    void setVerticalFit(FitMode fit) { _fit[1] = fit, Changed(); }

    void ApplyHorizontal() override { Fit(Axis::Horizontal); }
    void ApplyVertical() override { Fit(Axis::Vertical); }

protected:
    void OnActivate() override { Changed(); }
    void OnDeactivate() override { Changed(); }

private:
    void Changed();
    void Fit(Axis axis);

    FitMode _fit[2] { FitMode::None, FitMode::None };
};

enum class AspectMode : int32_t {
    None,
    WidthDrivesHeight,
    HeightDrivesWidth,
    FitInParent,
    CoverParent,
};

// Keeps its rect at `ratio` = width / height: on enable, on change and on own or parent size change.
class AspectFitter
    : public Cloneable<AspectFitter>
    , public LayoutController {
public:
    AspectMode mode() const { return _mode; }
    void setMode(AspectMode mode) { _mode = mode, Apply(); }
    float ratio() const { return _ratio; }
    // At least 0.001.
    void setRatio(float ratio);

    void ApplyHorizontal() override { Apply(); }
    void ApplyVertical() override { Apply(); }
    void Apply();

protected:
    void OnActivate() override { Apply(); }
    void OnRectSizeChanged() override { Apply(); }
    void OnParentChanged() override { Apply(); }

private:
    AspectMode _mode { AspectMode::None };
    float _ratio { 1.0f };
    bool _applying { false };
};

} // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"

namespace podium {

// Sets the minimum width of the LayoutElement on its object to the width of its children.
class LayoutElementManager : public engine::Cloneable<LayoutElementManager> {
public:
    // --- Scene fields.
    bool setMinWidth { false };
    // The gap between children.
    float space { 0.0f };

    void UpdateParams();
    // The current widths of every direct child, active or not, plus the gaps.
    float GetChildsWidth() const;

protected:
    void OnCreate() override;
    void OnActivate() override { UpdateParams(); }
    void OnBeforeParentChange() override { UpdateParams(); }
    void OnParentChanged() override { UpdateParams(); }

private:
    engine::Ref<engine::LayoutElement> _layoutElement;
};

} // namespace podium

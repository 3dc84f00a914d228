/*
 * Stores layout overrides for one object and hands them out through the getters that layout reads.
 * Every setter writes its field and then calls Changed, as do activation and deactivation, so an
 * edit only marks the layout root and takes effect in a later pass.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Layout.h"

namespace engine {

// Overrides an object's layout values (priority 1, above the graphics' own); negative = unset.
// ignoreLayout leaves the object out of its parent's group, which then neither sizes nor places it.
class LayoutElement
    : public Cloneable<LayoutElement>
    , public LayoutSource {
public:
    float minWidth() const override { return _minWidth; }
    float preferredWidth() const override { return _preferredWidth; }
    float flexibleWidth() const override { return _flexibleWidth; }
    float minHeight() const override { return _minHeight; }
    float preferredHeight() const override { return _preferredHeight; }
    float flexibleHeight() const override { return _flexibleHeight; }
    int32_t layoutPriority() const override { return _priority; }
    bool ignoreLayout() const { return _ignoreLayout; }

    // The comma stores the value before Changed runs. Equal values are not filtered out, so
    // setting the same width twice marks twice.
    void setMinWidth(float value) { _minWidth = value, Changed(); }
    void setPreferredWidth(float value) { _preferredWidth = value, Changed(); }
    void setFlexibleWidth(float value) { _flexibleWidth = value, Changed(); }
    void setMinHeight(float value) { _minHeight = value, Changed(); }
    void setPreferredHeight(float value) { _preferredHeight = value, Changed(); }
    void setFlexibleHeight(float value) { _flexibleHeight = value, Changed(); }
    void setPriority(int32_t priority) { _priority = priority, Changed(); }
    void setIgnoreLayout(bool ignore) { _ignoreLayout = ignore, Changed(); }

protected:
    void OnActivate() override { Changed(); }
    void OnDeactivate() override { Changed(); }

private:
    void Changed();

    // Unset at first, so a fresh element overrides no size; 0 would be a real value.
    float _minWidth { -1.0f };
    float _preferredWidth { -1.0f };
    float _flexibleWidth { -1.0f };
    float _minHeight { -1.0f };
    float _preferredHeight { -1.0f };
    float _flexibleHeight { -1.0f };
    // Beats the default 0 of LayoutSource: a preferred width of 50 here wins over 80 from a source
    // at 0.
    int32_t _priority { 1 };
    bool _ignoreLayout { false };
};

} // namespace engine

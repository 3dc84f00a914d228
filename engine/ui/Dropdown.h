#pragma once

#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <vector>

namespace engine {

class SceneObject;
class Text;

// A caption showing the chosen option; a click opens the option list over a full-screen blocker on
// the root canvas, and choosing an option or tapping the blocker closes it.
class Dropdown
    : public Cloneable<Dropdown, Selectable>
    , public PointerClickHandler {
public:
    void SetOptions(std::vector<std::string> options);
    const std::vector<std::string>& options() const { return _options; }
    int32_t value() const { return _value; }
    // Clamped to [0, n−1]; `changed` only on a change.
    void setValue(int32_t value, Notify notify = Notify::Yes);

    Text* captionText() const { return _caption.get(); }
    void setCaptionText(Text* caption);
    // Height of one option row in the list; 0 uses the dropdown's own height.
    float optionHeight() const { return _optionHeight; }
    void setOptionHeight(float height) { _optionHeight = height; }
    // The open list's background and the chosen option's row; white and light grey unless set.
    void setListColors(const Color& background, const Color& chosen)
    {
        _listColor = background;
        _chosenColor = chosen;
    }

    void Open();
    void Close();
    bool isOpen() const { return static_cast<bool>(_blocker); }
    // The open list's option objects, in order (empty when closed).
    std::vector<SceneObject*> optionObjects() const;

    Event<int32_t> changed;

    void OnPointerClick(PointerData& pointer) override;
    void RemapRefs(RefRemap& remap) override;

protected:
    void OnDeactivate() override;
    void OnDestroy() override { Close(); }

private:
    void ShowCaption();

    std::vector<std::string> _options;
    int32_t _value { 0 };
    Ref<Text> _caption;
    float _optionHeight { 0.0f };
    Color _listColor { Color::White() };
    Color _chosenColor { 0.9f, 0.9f, 0.9f, 1.0f };
    Ref<SceneObject> _blocker;
    Ref<SceneObject> _list;
};

} // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"

#include <cstdint>

namespace podium {

// One key of the on-screen keypad: a digit, or backspace. Its button (a UiButton on its object or
// among its children) carries the key's value as its user value: the digit, or -1 for backspace.
// Main thread only.
class NumKey : public engine::Cloneable<NumKey> {
public:
    static constexpr int32_t BackspaceValue = -1;

    // --- Scene fields.
    int32_t num { 0 };
    bool isBackspace { false };
    engine::Ref<engine::Text> text;
    engine::Ref<engine::SceneObject> icon;

    // Shows the label or the icon, writes the digit and gives the button its value. Runs when the key
    // is created; code that changes the fields afterwards calls it again.
    void Setup();

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnCreate() override { Setup(); }
};

} // namespace podium

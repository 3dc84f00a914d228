#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "toolkit/Fwd.h"
#include "toolkit/UserValue.h"

#include <cstdint>
#include <functional>

namespace podium {

// The on-screen digit keypad. Every button under goKeyboard reports its user value here (a digit, or
// -1 for backspace); accepted keys go to the receiver given to Open while the keypad counts the digits
// against its limit. Each press gives one light haptic pulse. Main thread only.
class NumKeyboard : public engine::Cloneable<NumKeyboard> {
public:
    // --- Scene fields.
    engine::Ref<UiCanvas> canvas;
    engine::Ref<engine::SceneObject> goKeyboard;
    engine::Ref<engine::SceneObject> goHideButton;

    void Open(std::function<void(int32_t)> onNum, int32_t curCount, int32_t maxCount, bool showHideButton);
    void Close();

    int32_t numCounter() const { return _count; }
    bool isOpen() const { return static_cast<bool>(_onNum); }

    // The keypad's reaction to a pressed key of value v.
    void OnKey(const UserValue& value);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;

private:
    void ShowBackspace();

    std::function<void(int32_t)> _onNum;
    engine::Ref<engine::SceneObject> _goButtonBackspace;
    int32_t _count { 0 };
    int32_t _max { 0 };
};

} // namespace podium

#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "foundation/SmartBehaviour.h"

namespace podium {

// Shows the user's balance, refreshed whenever billing loads or the balance changes. Main thread only.
class BalanceText : public engine::Cloneable<BalanceText, SmartBehaviour> {
public:
    engine::Ref<engine::Text> text;

    void RemapRefs(engine::RefRemap& remap) override { remap(text); }

protected:
    void OnStart() override;

private:
    void UpdateText();
};

} // namespace podium

#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "toolkit/Fwd.h"

#include <string>

namespace podium {

// A tip with the current download speed: each report slides it in with the value, and it slides out
// HideDelay seconds after the last one. Main thread only (the reports reach it there).
class DownloadSpeed : public engine::Cloneable<DownloadSpeed, SmartBehaviour> {
public:
    static constexpr float HideDelay = 2.0f;

    engine::Ref<UiAnchorAnimation> animDownloadSpeedTip;
    engine::Ref<engine::Text> textDownloadSpeedTip;

    // The value with two decimals as the Russian culture writes numbers: a decimal comma and digit
    // groups of three split by a no-break space ("1 234,50").
    static std::string FormatN2(double value);

    void OnSpeed(float mebibytes);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;
};

} // namespace podium

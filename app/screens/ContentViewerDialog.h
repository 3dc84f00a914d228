#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace podium {

// The panel through which the operator picks the viewer: the headset button shows while any device is
// connected to the presenter's link; the panel takes the id the viewer device shows and asks the
// presenter's link to accept that device, then follows the link's channels between its connect and
// connected states. It keeps no state beyond what its controls show. Main thread only.
class ContentViewerDialog : public engine::Cloneable<ContentViewerDialog, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<UiCanvas> canvasDialog;
    engine::Ref<engine::InputField> inputId;
    engine::Ref<UiButton> buttonVR;
    engine::Ref<UiButton> buttonConnect;
    engine::Ref<UiButton> buttonDisconnect;
    engine::Ref<engine::SceneObject> goIdNotFound;
    engine::Ref<engine::SceneObject> goViewerConnected;

    // The typed id when it is a whole number in the 32-bit range, written in plain decimal digits.
    static std::optional<int32_t> ParseViewerId(std::string_view text);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;

private:
    void Connect();
    void HidePanel();
};

} // namespace podium

#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"

namespace podium {

// The settings panel's logic: the content server's base URL (stored on "SAVE_SETTINGS" and passed on
// to the connected viewer), the sizes of the local and of the viewer's content cache, and clearing
// either after a question. It applies the stored interface language when it starts. Main thread only.
class SettingsDialog : public engine::Cloneable<SettingsDialog, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<engine::InputField> inputServerUrl;
    engine::Ref<engine::Text> textCacheSize;
    engine::Ref<engine::SceneObject> goVrViewerCache;
    engine::Ref<engine::Text> textVrViewerCacheSize;

    void UpdateCacheSize();

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;

private:
    void Save();
};

} // namespace podium

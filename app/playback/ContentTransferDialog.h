#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/SmartBehaviour.h"

#include <cstdint>

namespace podium {

// The dialog the content player shows while it fetches a content file: a bar filled by the share done,
// the whole percent, and the bytes done beside the total. A scene component; main thread only (the
// player moves the download's reports here).
class ContentTransferDialog : public SmartBehaviour {
public:
    std::string TypeName() const override { return "ContentTransferDialog"; }

    engine::Ref<engine::SceneObject> goDialog;
    engine::Ref<engine::Text> textPercent;
    engine::Ref<engine::Text> textProgress;
    engine::Ref<engine::Image> imageProgress;

    // Empty bar and texts, dialog shown.
    void Open();
    void Close();
    // size: the total in bytes (0 while unknown); cur: the bytes done.
    void OnProgress(int64_t size, int64_t cur);
    bool isOpened() const;
};

} // namespace podium

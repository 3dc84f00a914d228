#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/Events.h"
#include "foundation/SmartBehaviour.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"

#include <optional>
#include <string>

namespace podium {

// Lets the operator make the connected viewer hold every file of the playlist open on the session
// screen: opening asks the viewer how much of them it has, the download button starts the viewer's
// own download, whose progress the viewer reports, and closing cancels the viewer's current request.
// Every request carries a fresh id; only answers to the current id change the dialog. Main thread only.
class ContentViewerDownloadDialog : public engine::Cloneable<ContentViewerDownloadDialog, SmartBehaviour> {
public:
    // --- Scene fields.
    engine::Ref<UiCanvas> canvas;
    engine::Ref<engine::Text> textPlaylistName;
    engine::Ref<engine::Text> textProgressBytes;
    engine::Ref<engine::Text> textProgressPercent;
    engine::Ref<engine::Image> imageProgress;
    engine::Ref<UiButton> buttonDownload;
    engine::Ref<engine::SceneObject> goOpenDialogButton;
    engine::Ref<engine::SceneObject> goProgress;
    engine::Ref<engine::SceneObject> goDownloaded;
    engine::Ref<engine::SceneObject> goBusy;

    const std::optional<std::string>& requestId() const { return _requestId; }

    // Whole percent of a download, cut toward zero, so it never reads 100 before the end.
    static int32_t Percent(int64_t sizeDownloaded, int64_t sizeFiles);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;

private:
    void Check();
    void Download();
    void Close();
    void OnAnswer(const NetMessageSystem::ContentFilesDownloadedInfo& answer);
    // Sends a request of the kind ("check" or "download") for the open playlist under a new id and
    // waits for the viewer; false when no playlist is open.
    template <typename Request> bool SendRequest(const std::string& kind);
    PlaylistPtr OpenedPlaylist() const;

    engine::Ref<SessionDialog> _sessionDialog;
    std::optional<std::string> _requestId;
};

} // namespace podium

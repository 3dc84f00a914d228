/*
 * Runs a request and answer exchange with the connected viewer about the files of the open
 * playlist. Check and Download both go through SendRequest, which stores a new id, sends the
 * message and puts the controls into the busy state. Answers come back through the
 * ContentFilesDownloadedInfo event to OnAnswer, which compares the id and then reads its prefix to
 * decide which state to show. Close cancels by that same id and forgets it.
 */
#include "screens/ContentViewerDownloadDialog.h"

#include "content/model/Playlist.h"
#include "content/stores/PlaylistDB.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/BytesFormatter.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "link/NetMessageSystem.h"
#include "screens/ScreenObjects.h"
#include "screens/SessionDialog.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiCanvas.h"

namespace podium {

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

void ContentViewerDownloadDialog::OnStart()
{
    // Inactive objects are included because the session screen may be hidden when this runs. The
    // search happens once, and the reference found is used from then on.
    if (SessionDialog* session = engine::FindFirst<SessionDialog>(engine::Inactive::Include))
        _sessionDialog = engine::Ref<SessionDialog>(*session);
    SetActive(goOpenDialogButton, false);

    Events::NetMessages::ViewerConnected().Listen(*this, [this] { SetActive(goOpenDialogButton, true); });
    Events::NetMessages::ViewerDisconnected().Listen(*this, [this] {
        SetActive(goOpenDialogButton, false);
        if (canvas)
            canvas->Hide();
    });
    Events::NetMessages::ContentFilesDownloadedInfo().Listen(
        *this, [this](const std::shared_ptr<NetMessageSystem::ContentFilesDownloadedInfo>& answer) {
            if (answer)
                OnAnswer(*answer);
        });
    UiButtons::OnClick(*this, "VR_VIEWER_DOWNLOAD", [this](const UserValue&) { Check(); });
    UiButtons::OnClick(*this, "VR_VIEWER_DOWNLOAD_CLOSE", [this](const UserValue&) { Close(); });
    SubscribeClick(buttonDownload, *this, [this] { Download(); });
}

PlaylistPtr ContentViewerDownloadDialog::OpenedPlaylist() const
{
    // Null both when no session dialog was found and when it has no playlist open; callers need
    // not tell the two apart.
    return _sessionDialog ? _sessionDialog->openedPlaylist() : nullptr;
}

template <typename Request> bool ContentViewerDownloadDialog::SendRequest(const std::string& kind)
{
    const PlaylistPtr playlist = OpenedPlaylist();
    if (!playlist) {
        // The open button lives on the session screen; without a playlist there is nothing to ask for.
        if (Log::canWarning)
            Log::Warning("[ContentViewerDownloadDialog] No playlist is open: no " + kind + " request is sent");
        return false;
    }
    // The kind becomes the id's prefix, which is how OnAnswer tells a check from a download.
    // Replacing the id also makes answers to the previous request fail the comparison there.
    _requestId = kind + "-" + Helpers::GetUid();
    NetMessageSystem::NetMessage::Send(
        std::make_shared<Request>(_requestId, PlaylistDB::GetUniqueContentFiles(playlist, VideoQuality::High)));
    // Only the busy mark shows until an answer arrives, which hides results left from the previous
    // request.
    SetActive(goBusy, true);
    SetActive(goDownloaded, false);
    SetActive(goProgress, false);
    SetButtonShown(buttonDownload, false);
    return true;
}

void ContentViewerDownloadDialog::Check()
{
    // Without a playlist the panel is not opened. A true result also means a playlist was open,
    // which the dereference below relies on.
    if (!SendRequest<NetMessageSystem::ContentFilesDownloadedInfoRequest>("check"))
        return;
    if (textPlaylistName)
        textPlaylistName->setText(OpenedPlaylist()->name.text());
    if (canvas)
        canvas->Show();
}

// The result needs no handling: when no playlist is open, SendRequest leaves the controls and the
// current id as they were.
void ContentViewerDownloadDialog::Download() { SendRequest<NetMessageSystem::ContentFilesDownload>("download"); }

void ContentViewerDownloadDialog::Close()
{
    // The cancel message is built from the current id, so it has to be sent before the reset.
    // After the reset OnAnswer drops whatever the viewer still reports.
    NetMessageSystem::NetMessage::Send(std::make_shared<NetMessageSystem::ContentFilesCancelDownload>(_requestId));
    _requestId.reset();
    if (canvas)
        canvas->Hide();
}

int32_t ContentViewerDownloadDialog::Percent(int64_t sizeDownloaded, int64_t sizeFiles)
{
    // Guards the division: an empty or unknown total reads as 0 percent.
    if (sizeFiles <= 0)
        return 0;
    const float fraction = static_cast<float>(sizeDownloaded) / static_cast<float>(sizeFiles);
    // The cast drops the fraction: 2 of 3 bytes is 66.67 and gives 66.
    return static_cast<int32_t>(fraction * 100.0f);
}

void ContentViewerDownloadDialog::OnAnswer(const NetMessageSystem::ContentFilesDownloadedInfo& answer)
{
    // Drops answers that come after Close, answers without an id and answers to a replaced
    // request.
    if (!_requestId || !answer.requestId || *answer.requestId != *_requestId)
        return;
    if (Log::canDebug)
        Log::Debug("[NetMessage] ContentFilesDownloadedInfo: requestId [" + *answer.requestId + "], sizeFiles ["
            + std::to_string(answer.sizeFiles) + "], sizeDownloaded [" + std::to_string(answer.sizeDownloaded)
            + "]");
    // Equality also holds for 0 of 0, so a playlist with no bytes to fetch counts as complete.
    const bool complete = answer.sizeFiles == answer.sizeDownloaded;
    // A check ends in one of two states: the downloaded mark when the viewer has everything, or
    // the download button when something is missing.
    if (StartsWith(*_requestId, "check")) {
        SetActive(goBusy, false);
        SetActive(goProgress, false);
        SetActive(goDownloaded, complete);
        SetButtonShown(buttonDownload, !complete);
        return;
    }
    if (!StartsWith(*_requestId, "download"))
        return;
    // A finished download closes the panel, without showing a last progress step.
    if (complete) {
        if (canvas)
            canvas->Hide();
        return;
    }
    // With no total the viewer's report holds no fraction to show.
    if (answer.sizeFiles <= 0)
        return;
    SetActive(goBusy, false);
    SetActive(goDownloaded, false);
    SetButtonShown(buttonDownload, false);
    SetActive(goProgress, true);
    // The bar takes the fraction itself while the text takes whole percent: 150 of 600 bytes fills
    // 0.25 and reads "25".
    const float fraction = static_cast<float>(answer.sizeDownloaded) / static_cast<float>(answer.sizeFiles);
    if (imageProgress)
        imageProgress->setFillAmount(fraction);
    if (textProgressPercent)
        textProgressPercent->setText(std::to_string(Percent(answer.sizeDownloaded, answer.sizeFiles)));
    if (textProgressBytes)
        textProgressBytes->setText(BytesFormatter::SizeSuffix(answer.sizeDownloaded, 1) + " / "
            + BytesFormatter::SizeSuffix(answer.sizeFiles, 1));
}

void ContentViewerDownloadDialog::RemapRefs(engine::RefRemap& remap)
{
    remap(canvas);
    remap(textPlaylistName);
    remap(textProgressBytes);
    remap(textProgressPercent);
    remap(imageProgress);
    remap(buttonDownload);
    remap(goOpenDialogButton);
    remap(goProgress);
    remap(goDownloaded);
    remap(goBusy);
}

} // namespace podium

// The viewer connection and viewer download dialogs in the main scene, with viewers played by hand
// over real sockets to the presenter's link on 127.0.0.1.

#include "MainSceneFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "link/ContentViewerServer.h"
#include "link/IoThreadPool.h"
#include "link/MessageClient.h"
#include "screens/ContentViewerDialog.h"
#include "screens/ContentViewerDownloadDialog.h"
#include "screens/SessionDialog.h"
#include "toolkit/UiButton.h"

#include <mutex>

namespace podium::testing {
namespace {

using namespace NetMessageSystem;

// A viewer played by hand: a MessageClient whose arrivals the test reads by type.
class HandViewer {
public:
    // The callback holds a raw this, so the object must keep its address and outlive the client's
    // callbacks. The fixture keeps it behind a unique_ptr and frees it only once the pool has
    // stopped.
    explicit HandViewer(IoThreadPool& pool)
        : client(MessageClient::Create(pool.context()))
    {
        client->OnMessage = [this](const std::shared_ptr<MessageClient>&, const std::string& text) {
            const std::lock_guard guard(_lock);
            // Only the type is kept. A text without a readable type is stored as "?", so it leaves
            // a trace but matches none of the types the tests ask for.
            _received.push_back(NetMessageWrapper::GetMessageType(text).value_or("?"));
        };
    }
    void Send(const INetMessage& message) { client->Send(NetMessageWrapper::Serialize(message)); }
    // Looks through the whole history and removes nothing, so it cannot tell a second message of a
    // type from the first.
    bool HasReceived(const std::string& type) const
    {
        const std::lock_guard guard(_lock);
        return std::find(_received.begin(), _received.end(), type) != _received.end();
    }

    std::shared_ptr<MessageClient> client;

private:
    mutable std::mutex _lock;
    std::vector<std::string> _received;
};

TEST(ContentViewerDialogParseViewerId, TakesOnlyWholeNumbersInTheThirtyTwoBitRange)
{
    struct Case {
        const char* text;
        std::optional<int32_t> id;
    };
    // 2147483647 is the largest int32_t and is taken; one more is refused. Leading zeros are
    // allowed, but a sign, a space or a trailing letter is not. The twenty-digit number does not
    // fit 64 bits either, so parsing into a wider type first would not be enough to refuse it.
    const Case cases[] = {
        { "7", 7 }, { "0042", 42 }, { "2147483647", 2147483647 }, { "", std::nullopt }, { "2147483648", std::nullopt },
        { "-1", std::nullopt }, { "+1", std::nullopt }, { "12a", std::nullopt }, { " 1", std::nullopt },
        { "99999999999999999999", std::nullopt },
    };
    for (const auto& test : cases)
        EXPECT_EQ(ContentViewerDialog::ParseViewerId(test.text), test.id) << '"' << test.text << '"';
}

class ViewerDialogsTest : public ScreensTest {
protected:
    // The order matters: links are closed while the scene still stands, then the scene goes, then
    // the pool's threads stop, and only then are the viewers freed. Left to the destructors,
    // viewers would go before pool, because it is declared after it, and a late callback could
    // reach a freed HandViewer.
    void TearDown() override
    {
        for (auto& viewer : viewers)
            viewer->client->Disconnect();
        ScreensTest::TearDown();
        pool.Stop();
        viewers.clear();
    }

    ContentViewerServer& Presenter() { return *ContentViewerServer::Instance; }
    ContentViewerDialog& Connection() { return Find<ContentViewerDialog>(); }

    // Returns once the presenter has both counted the link and read the id. The reference stays
    // good when more viewers connect, since a growing vector moves the pointers and not the
    // objects.
    HandViewer& Connect(int32_t viewerId)
    {
        viewers.push_back(std::make_unique<HandViewer>(pool));
        HandViewer& viewer = *viewers.back();
        // Noted before connecting; read afterwards, it might already include the new link and the
        // wait would never end well.
        const int32_t before = Presenter().clientCount();
        viewer.client->Connect("127.0.0.1", Presenter().listeningPort());
        EXPECT_TRUE(Pump([&] { return Presenter().clientCount() == before + 1; }));
        // The wait below compares running totals. Leave keeps its viewer in the list, so a second
        // Connect waits for requests to reach 2 even if the first viewer has gone. A test that
        // sends another RequestConnection by hand would upset this count.
        viewer.Send(RequestConnection(viewerId));
        // The id is taken in when the presenter's main thread has read the request.
        EXPECT_TRUE(Pump([&] { return requests == static_cast<int>(viewers.size()); }));
        return viewer;
    }
    // Waits for the presenter to notice the closed link, then gives the dialog two frames to
    // follow. The viewer stays in the list, so TearDown calls Disconnect on it again.
    void Leave(HandViewer& viewer)
    {
        const int32_t before = Presenter().clientCount();
        viewer.client->Disconnect();
        EXPECT_TRUE(Pump([&] { return Presenter().clientCount() == before - 1; }));
        app->RunFrames(2);
    }
    void TypeId(const std::string& text)
    {
        Connection().inputId->setText(text);
        app->StepFrame();
    }
    void SetUp() override
    {
        ScreensTest::SetUp();
        Events::NetMessages::RequestConnection().Listen(
            *recorder, [this](const ClientHandlerPtr&, int32_t) { ++requests; });
        Events::NetMessages::ViewerConnected().Listen(*recorder, [this] { ++viewerConnected; }, 1);
        Events::NetMessages::ViewerDisconnected().Listen(*recorder, [this] { ++viewerDisconnected; }, 1);
    }
    // Opens the connection panel the way the headset button does.
    void OpenPanel()
    {
        Connection().buttonVR->Click();
        app->RunFrames(10);
    }

    IoThreadPool pool { 2, "test-viewers" };
    std::vector<std::unique_ptr<HandViewer>> viewers;
    // The counters only grow during a test and start at 0 in the next, as gtest builds a new
    // fixture for each. They have no lock, so the listeners must run on the thread that pumps the
    // frames.
    int requests { 0 };
    int viewerConnected { 0 };
    int viewerDisconnected { 0 };
};

// The viewer confirms only when the test says so, which lets the checks look at the dialog between
// the presenter's acceptance and the viewer's confirmation.
TEST_F(ViewerDialogsTest, ConnectsTheViewerByItsIdAndFollowsTheLinkBetweenItsStates)
{
    ContentViewerDialog& dialog = Connection();
    EXPECT_FALSE(dialog.buttonVR->sceneObject().activeSelf()) << "no device yet";
    EXPECT_FALSE(dialog.buttonConnect->interactable());

    HandViewer& viewer = Connect(77);
    EXPECT_TRUE(dialog.buttonVR->sceneObject().activeSelf());
    OpenPanel();
    EXPECT_TRUE(dialog.canvasDialog->isShowed());
    EXPECT_TRUE(dialog.buttonConnect->sceneObject().activeSelf());
    EXPECT_FALSE(dialog.buttonDisconnect->sceneObject().activeSelf());

    // An id no device announced: the indication, until the text changes.
    TypeId("78");
    EXPECT_TRUE(dialog.buttonConnect->interactable()) << "the field holds an id";
    dialog.buttonConnect->Click();
    EXPECT_TRUE(dialog.goIdNotFound->activeSelf());
    EXPECT_TRUE(dialog.canvasDialog->isShowed());
    // No device announced 7 either, so this shows that the change of text hides the indication,
    // not a matching id.
    TypeId("7");
    EXPECT_FALSE(dialog.goIdNotFound->activeSelf());
    TypeId("77");
    dialog.buttonConnect->Click();
    EXPECT_FALSE(dialog.goIdNotFound->activeSelf());
    EXPECT_FALSE(dialog.canvasDialog->isShowed()) << "the panel closes while the viewer confirms";
    // The acceptance must have reached the viewer before it confirms; viewerConnected moves only
    // after that confirmation.
    ASSERT_TRUE(Pump([&] { return viewer.HasReceived("AcceptConnection"); }));

    viewer.Send(ConfirmConnection(77));
    ASSERT_TRUE(Pump([&] { return viewerConnected == 1; }));
    // The click on connect closed the panel, so it is opened again to see its connected state.
    OpenPanel();
    EXPECT_FALSE(dialog.inputId->interactable());
    EXPECT_FALSE(dialog.buttonConnect->sceneObject().activeSelf());
    EXPECT_TRUE(dialog.buttonDisconnect->sceneObject().activeSelf());
    EXPECT_TRUE(dialog.goViewerConnected->activeSelf());

    // The viewer's link goes while the panel is open: back to the connect state, panel closed.
    Leave(viewer);
    // Leave waits for the link count alone, so the event is waited for separately.
    ASSERT_TRUE(Pump([&] { return viewerDisconnected == 1; }));
    EXPECT_FALSE(dialog.canvasDialog->isShowed());
    EXPECT_TRUE(dialog.inputId->interactable());
    EXPECT_EQ(dialog.inputId->text(), "");
    EXPECT_TRUE(dialog.buttonConnect->sceneObject().activeSelf());
    EXPECT_FALSE(dialog.buttonDisconnect->sceneObject().activeSelf());
    EXPECT_FALSE(dialog.goViewerConnected->activeSelf());
    EXPECT_FALSE(dialog.buttonVR->sceneObject().activeSelf()) << "no device is left";
}

// Neither viewer is accepted here, so the button and the open panel depend only on whether a link
// is left: both stay when one of two goes and vanish with the last.
TEST_F(ViewerDialogsTest, TheHeadsetButtonStaysWhileAnyDeviceIsConnected)
{
    ContentViewerDialog& dialog = Connection();
    HandViewer& first = Connect(1);
    HandViewer& second = Connect(2);
    OpenPanel();
    Leave(first);
    EXPECT_TRUE(dialog.buttonVR->sceneObject().activeSelf());
    EXPECT_TRUE(dialog.canvasDialog->isShowed());
    Leave(second);
    EXPECT_FALSE(dialog.buttonVR->sceneObject().activeSelf());
    EXPECT_FALSE(dialog.canvasDialog->isShowed());
}

TEST_F(ViewerDialogsTest, LoggingOutAndTheDisconnectButtonDropTheAcceptedViewer)
{
    // Each round brings a new viewer with its own id, 5 and then 6, so the second does not rest on
    // the link or id used by the first.
    for (const bool byLogOut : { true, false }) {
        SCOPED_TRACE(byLogOut ? "log out" : "disconnect button");
        const int32_t id = byLogOut ? 5 : 6;
        HandViewer& viewer = Connect(id);
        // Accepts the viewer straight through the server, without the panel, because this test is
        // about how the acceptance ends.
        ASSERT_TRUE(Presenter().ConnectViewer(id));
        viewer.Send(ConfirmConnection(id));
        // Read after the confirmation is sent, which holds only while the event is raised from
        // pumped frames and not from a link thread. The second round starts with the counters
        // already raised, hence the comparison with a noted value.
        const int connected = viewerConnected;
        ASSERT_TRUE(Pump([&] { return viewerConnected == connected + 1; }));
        const int disconnected = viewerDisconnected;
        if (byLogOut)
            Events::LogOut().Send();
        else
            Connection().buttonDisconnect->Click();
        ASSERT_TRUE(Pump([&] { return viewerDisconnected == disconnected + 1; }));
        EXPECT_FALSE(Presenter().isClientAccepted());
        EXPECT_TRUE(Connection().buttonConnect->sceneObject().activeSelf());
    }
}

// No sockets here: the tests raise the viewer's events themselves and read what the dialog sends
// from the recorded link messages.
class ViewerDownloadDialogTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        SignInAndLoad();
    }
    ContentViewerDownloadDialog& Dialog() { return Find<ContentViewerDownloadDialog>(); }
    void OpenPlaylist()
    {
        Events::Session::LoadPlaylist().Send(DemoPlaylist());
        app->RunFrames(2);
    }
    // Plays a viewer's report. The id is optional so that a report belonging to no request can be
    // sent too.
    void Answer(std::optional<std::string> id, int64_t sizeFiles, int64_t sizeDownloaded)
    {
        Events::NetMessages::ContentFilesDownloadedInfo().Send(
            std::make_shared<ContentFilesDownloadedInfo>(std::move(id), sizeFiles, sizeDownloaded));
        app->RunFrames(2);
    }
    // Which of busy, downloaded, progress and the download button show.
    std::string Shown()
    {
        // Each visible part adds its name and a space, so comparing with "busy " also proves the
        // other three hidden; two at once would give "busy progress ".
        ContentViewerDownloadDialog& dialog = Dialog();
        std::string shown;
        shown += dialog.goBusy->activeSelf() ? "busy " : "";
        shown += dialog.goDownloaded->activeSelf() ? "downloaded " : "";
        shown += dialog.goProgress->activeSelf() ? "progress " : "";
        shown += dialog.buttonDownload->sceneObject().activeSelf() ? "download " : "";
        return shown;
    }
    // Gives an empty string when there is no request, so tests for its absence ask requestId()
    // directly.
    std::string CurrentId() const { return Find<ContentViewerDownloadDialog>().requestId().value_or(""); }
    // Hides the fixture base's Find with a const one, which CurrentId needs. Inactive objects are
    // included, and the result is dereferenced unchecked, so the object must exist in the scene.
    template <typename T> T& Find() const
    {
        return *engine::FindFirst<T>(engine::Inactive::Include);
    }
};

TEST_F(ViewerDownloadDialogTest, ChecksWhatTheViewerHoldsAndOffersTheDownloadWhenSomethingIsMissing)
{
    ContentViewerDownloadDialog& dialog = Dialog();
    EXPECT_FALSE(dialog.goOpenDialogButton->activeSelf());
    Events::NetMessages::ViewerConnected().Send();
    EXPECT_TRUE(dialog.goOpenDialogButton->activeSelf());
    OpenPlaylist();

    // Emptied first, so the message found below can only come from this click.
    linkMessages.clear();
    UiButtons::Send("VR_VIEWER_DOWNLOAD", UiButtons::EventType::CLICK);
    app->RunFrames(10);
    const auto check = LastLinkMessage<ContentFilesDownloadedInfoRequest>();
    ASSERT_TRUE(check && check->requestId);
    EXPECT_TRUE(check->requestId->starts_with("check-"));
    // The prefix is followed by ten characters, 16 in all.
    EXPECT_EQ(check->requestId->size(), std::string("check-").size() + 10);
    ASSERT_TRUE(check->files);
    EXPECT_EQ(check->files->size(), PlaylistDB::GetUniqueContentFiles(DemoPlaylist(), VideoQuality::High).size());
    EXPECT_TRUE(dialog.canvas->isShowed());
    EXPECT_EQ(dialog.textPlaylistName->text(), "Демонстрация");
    EXPECT_EQ(Shown(), "busy ");

    // The viewer holds 400 of 1000, so something is missing and the download is offered.
    Answer(*check->requestId, 1000, 400);
    EXPECT_EQ(Shown(), "download ");

    dialog.buttonDownload->Click();
    const auto download = LastLinkMessage<ContentFilesDownload>();
    ASSERT_TRUE(download && download->requestId);
    EXPECT_TRUE(download->requestId->starts_with("download-"));
    EXPECT_EQ(Shown(), "busy ");

    // A late answer to the check changes nothing now.
    Answer(*check->requestId, 1000, 1000);
    EXPECT_EQ(Shown(), "busy ");

    // 1048576 / 4194304 is 0.25, shown as 25 percent; with 1048576 bytes to the Mb the sizes read
    // 1.0 and 4.0.
    Answer(*download->requestId, 4194304, 1048576);
    EXPECT_EQ(Shown(), "progress ");
    EXPECT_FLOAT_EQ(dialog.imageProgress->fillAmount(), 0.25f);
    EXPECT_EQ(dialog.textProgressPercent->text(), "25");
    EXPECT_EQ(dialog.textProgressBytes->text(), "1.0 Mb / 4.0 Mb");
    EXPECT_TRUE(app->log().Contains("[NetMessage] ContentFilesDownloadedInfo: requestId [" + *download->requestId
        + "], sizeFiles [4194304], sizeDownloaded [1048576]"));

    // 99.9 percent is cut down to 99, not rounded up.
    Answer(*download->requestId, 1000, 999);
    EXPECT_EQ(dialog.textProgressPercent->text(), "99") << "never 100 before the end";

    // Equal sizes end a download by closing the dialog, whereas equal sizes in answer to a check
    // show the downloaded indication.
    Answer(*download->requestId, 1000, 1000);
    EXPECT_FALSE(dialog.canvas->isShowed()) << "done";
}

// A total of 0 in answer to a check means nothing is missing. In answer to a download the same
// total is ignored, as the last test shows.
TEST_F(ViewerDownloadDialogTest, ACheckOfNothingMissingShowsTheDownloadedIndication)
{
    OpenPlaylist();
    UiButtons::Send("VR_VIEWER_DOWNLOAD", UiButtons::EventType::CLICK);
    Answer(CurrentId(), 0, 0);
    EXPECT_EQ(Shown(), "downloaded ");
}

TEST_F(ViewerDownloadDialogTest, ClosingCancelsTheCurrentRequestAndLaterAnswersChangeNothing)
{
    OpenPlaylist();
    ContentViewerDownloadDialog& dialog = Dialog();
    // Closed before any request: the cancel goes without an id.
    UiButtons::Send("VR_VIEWER_DOWNLOAD_CLOSE", UiButtons::EventType::CLICK);
    auto cancel = LastLinkMessage<ContentFilesCancelDownload>();
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->requestId);

    UiButtons::Send("VR_VIEWER_DOWNLOAD", UiButtons::EventType::CLICK);
    // Noted before closing, because closing drops the current id and the cancel must carry it.
    const std::string id = CurrentId();
    UiButtons::Send("VR_VIEWER_DOWNLOAD_CLOSE", UiButtons::EventType::CLICK);
    app->RunFrames(10);
    cancel = LastLinkMessage<ContentFilesCancelDownload>();
    ASSERT_TRUE(cancel && cancel->requestId);
    EXPECT_EQ(*cancel->requestId, id);
    EXPECT_FALSE(dialog.requestId());
    EXPECT_FALSE(dialog.canvas->isShowed());

    // With no request current, both the dialog's id and that of the second report are empty. The
    // report must still not count as a match, which a plain comparison of the two optionals would
    // make it.
    const std::string before = Shown();
    Answer(id, 10, 10);
    Answer(std::nullopt, 10, 3);
    EXPECT_EQ(Shown(), before);
    EXPECT_FALSE(dialog.canvas->isShowed());
}

TEST_F(ViewerDownloadDialogTest, LosingTheViewerHidesTheDialogButKeepsTheCurrentRequest)
{
    Events::NetMessages::ViewerConnected().Send();
    OpenPlaylist();
    UiButtons::Send("VR_VIEWER_DOWNLOAD", UiButtons::EventType::CLICK);
    app->RunFrames(10);
    const std::string id = CurrentId();
    Events::NetMessages::ViewerDisconnected().Send();
    app->RunFrames(10);
    EXPECT_FALSE(Dialog().canvas->isShowed());
    EXPECT_FALSE(Dialog().goOpenDialogButton->activeSelf());
    // Only the view is hidden; unlike closing, losing the viewer leaves the id in place.
    EXPECT_EQ(CurrentId(), id);
}

TEST_F(ViewerDownloadDialogTest, WithoutAnOpenPlaylistOrATotalNothingIsSentOrShown)
{
    linkMessages.clear();
    UiButtons::Send("VR_VIEWER_DOWNLOAD", UiButtons::EventType::CLICK);
    app->RunFrames(10);
    EXPECT_TRUE(TakeLinkMessages().empty());
    EXPECT_FALSE(Dialog().canvas->isShowed());
    EXPECT_FALSE(Dialog().requestId());

    OpenPlaylist();
    UiButtons::Send("VR_VIEWER_DOWNLOAD", UiButtons::EventType::CLICK);
    // 5 of 10 brings up the download button. The click starts a new request with a new id, so
    // CurrentId is read again for the report that follows.
    Answer(CurrentId(), 10, 5);
    Dialog().buttonDownload->Click();
    const std::string before = Shown();
    // A download report without a total holds no fraction to show.
    Answer(CurrentId(), 0, 5);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Dialog().textProgressPercent->text(), "0");
}

} // namespace
} // namespace podium::testing

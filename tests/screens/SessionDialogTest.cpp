// The session screen in the main scene: opening a playlist from the demo server's catalogue, taps on
// the rows with a busy player, the price colours, and every road that closes the playlist.

#include "MainSceneFixture.h"

#include "content/model/ContentItem.h"
#include "engine/input/Key.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "screens/ContentImageUi.h"
#include "screens/PlaylistContentListItem.h"
#include "screens/SessionDialog.h"
#include "toolkit/UiButton.h"

namespace podium::testing {
namespace {

// The fixture signs in, loads the main scene and records what the dialog announces: ids sent to
// PlayContent go into played, and StopPlaylist events are counted in stopPlaylist. Tests drive the
// dialog through events, row taps and button ids, then compare these two records with what they
// expect.
class SessionDialogTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first. The listeners are added after the sign-in, so nothing
        // announced while loading ends up in the records.
        ScreensTest::SetUp();
        SignInAndLoad();
        // A null item is recorded as -1, so a PlayContent without an entry would still show up as
        // an unexpected value in played.
        Events::Session::PlayContent().Listen(*recorder, [this](const PlaylistContentItemPtr& item) {
            played.push_back(item ? item->id : -1);
        });
        Events::Session::StopPlaylist().Listen(*recorder, [this] { ++stopPlaylist; });
    }

    SessionDialog& Dialog() { return Find<SessionDialog>(); }

    // Sends the playlist the way the rest of the app does and runs two frames, because the dialog
    // finishes opening (the scroll to the top) a frame after the event.
    void Open(const PlaylistPtr& playlist)
    {
        Events::Session::LoadPlaylist().Send(playlist);
        app->RunFrames(2);
    }

    // Looks a row up by its entry id, not by the id of its visual. A missing row throws, which
    // fails the test instead of handing back an invalid reference. Opening a playlist replaces the
    // rows, so look the row up again after Open.
    PlaylistContentListItem& RowOf(int32_t entryId)
    {
        for (auto* row : Dialog().rows())
            if (row->item()->id == entryId)
                return *row;
        throw std::runtime_error("no row for entry " + std::to_string(entryId));
    }

    std::string MessageBoxText()
    {
        const auto& box = Find<Message>();
        return box.text ? box.text->text() : std::string();
    }

    // A copy of the demo playlist with other entries, resolved through the same catalogue.
    PlaylistPtr WithEntries(const std::vector<std::tuple<int32_t, int32_t, int32_t>>& entries)
    {
        // The round trip through Serialize gives a separate object, so clearing its content leaves
        // the demo playlist itself untouched.
        auto playlist = Playlist::Deserialize(DemoPlaylist()->Serialize());
        playlist->content.clear();
        for (const auto& [id, visualId, sortOrder] : entries) {
            auto entry = std::make_shared<PlaylistContentItem>();
            entry->id = id;
            entry->playlistId = playlist->id;
            // The visual is found in the catalogue by this id; an id the catalogue lacks, such as
            // 999, makes an entry without a visual.
            entry->visualId = visualId;
            entry->sortOrder = sortOrder;
            playlist->content.push_back(entry);
        }
        return playlist;
    }

    // Entry ids in the order they were sent.
    std::vector<int32_t> played;
    // Tests that count stops set this to 0 after opening, right before the step they check.
    int stopPlaylist { 0 };
};

TEST_F(SessionDialogTest, OpeningShowsTheNameInfoAndOneRowPerEntryInSortOrder)
{
    const PlaylistPtr playlist = DemoPlaylist();
    ASSERT_TRUE(playlist);
    // The event is sent directly instead of through Open, so the scrollbar can be moved before any
    // frame runs.
    Events::Session::LoadPlaylist().Send(playlist);
    SessionDialog& dialog = Dialog();
    // The list is scrolled to its top one frame later, whatever moved it meanwhile.
    dialog.scrollbarContent->setValue(0.25f);
    app->RunFrames(2);

    EXPECT_TRUE(dialog.canvas->isShowed());
    // Compares pointers: the dialog holds the very object it was sent, not a copy.
    EXPECT_EQ(dialog.openedPlaylist(), playlist);
    EXPECT_EQ(dialog.textPlaylistName->text(), "Демонстрация");
    EXPECT_TRUE(dialog.goPlaylistInfo->activeSelf());
    EXPECT_EQ(dialog.textPlaylistInfo->text(), "Всё, что умеет приложение");
    EXPECT_FLOAT_EQ(dialog.scrollbarContent->value(), 1.0f);
    // The media area is sized from the screen's smaller side when the screen starts.
    const engine::Rect root = dialog.rectRoot->rect();
    // With a root of 540 by 960 the side is 540: the media element is at least 270 high, and its
    // parent at least 540 wide and 270 + 120 = 390 high.
    const float side = std::min(root.width, root.height);
    EXPECT_GT(side, 0.0f);
    EXPECT_FLOAT_EQ(dialog.layoutElementMedia->minHeight(), side * 0.5f);
    EXPECT_FLOAT_EQ(dialog.layoutElementMediaParent->minWidth(), side);
    EXPECT_FLOAT_EQ(dialog.layoutElementMediaParent->minHeight(), side * 0.5f + 120.0f);

    std::vector<int32_t> shown;
    for (auto* row : dialog.rows()) {
        shown.push_back(row->item()->id);
        const ContentItemPtr visual = row->item()->visual();
        SCOPED_TRACE(visual->name.text());
        EXPECT_EQ(row->textName->text(), visual->name.text());
        EXPECT_EQ(row->goApp->activeSelf(), visual->type == ContentType::App);
        EXPECT_EQ(row->goQuiz->activeSelf(), visual->type == ContentType::Quiz);
        EXPECT_EQ(row->goSlideshow->activeSelf(), visual->type == ContentType::Slideshow);
        // Nothing has been tapped yet, so no row may look selected.
        EXPECT_FALSE(row->goSelector->activeSelf());
        // The row's picture is the visual item's thumbnail (the quiz and the app have none).
        const auto thumbnail = visual->thumbnail();
        const auto& target = row->contentImage->fileToLoad();
        EXPECT_EQ(target.has_value(), thumbnail.has_value());
        // The uris are compared only when both exist; a picture on just one side has already
        // failed the check above.
        if (target && thumbnail) {
            EXPECT_EQ(target->uri, thumbnail->uri);
        }
    }
    // Asserted, because the next line dereferences it.
    ASSERT_TRUE(dialog.contentImagePlaylistCover->fileToLoad());
    EXPECT_EQ(dialog.contentImagePlaylistCover->fileToLoad()->uri, playlist->cover()->thumbnail()->uri);
    // The pictures come from the server into the cache and show.
    EXPECT_TRUE(Pump([&] { return dialog.contentImagePlaylistCover->loadedPath().has_value(); }));
    // Loading takes a number of frames, so the condition is polled instead of checked once.
    EXPECT_TRUE(Pump([&] { return dialog.rows().front()->contentImage->loadedPath().has_value(); }));
    std::vector<int32_t> expected;
    // The expected order comes from SortedEntries, whose own ordering is checked in the table test
    // below. The size check that follows would catch an entry lost by both.
    for (const auto& entry : SessionDialog::SortedEntries(*playlist))
        expected.push_back(entry->id);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.size(), playlist->content.size());

    // Opening another playlist replaces the rows instead of adding to them.
    Open(WithEntries({ { 50, 1, 1 } }));
    // Asserted before indexing: the new playlist has one entry, so any other count means old rows
    // stayed behind.
    ASSERT_EQ(dialog.rows().size(), 1u);
    EXPECT_EQ(dialog.rows()[0]->item()->id, 50);
}

// A plain TEST without the scene: SortedEntries is called with hand-made entries that have only an
// id and a sort order.
TEST(SessionDialogSortedEntries, OrdersBySortOrderKeepingThePlaylistOrderOfEqualValues)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> entries; // id, sort order, in playlist order
        std::vector<int32_t> expected;
    };
    // In "equal values", entries 2 and 4 share order 1, and 1 and 3 share order 2, so the result
    // is 2, 4, 1, 3. A sort that is not stable could swap either pair, and "all equal" would show
    // the same for a whole list.
    const Case cases[] = {
        { "shuffled", { { 1, 3 }, { 2, 1 }, { 3, 2 } }, { 2, 3, 1 } },
        { "equal values", { { 1, 2 }, { 2, 1 }, { 3, 2 }, { 4, 1 } }, { 2, 4, 1, 3 } },
        { "all equal", { { 9, 0 }, { 8, 0 }, { 7, 0 } }, { 9, 8, 7 } },
        { "negative", { { 1, 0 }, { 2, -5 } }, { 2, 1 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Playlist playlist;
        for (const auto& [id, order] : test.entries) {
            auto entry = std::make_shared<PlaylistContentItem>();
            entry->id = id;
            entry->sortOrder = order;
            playlist.content.push_back(entry);
        }
        std::vector<int32_t> ids;
        for (const auto& entry : SessionDialog::SortedEntries(playlist))
            ids.push_back(entry->id);
        EXPECT_EQ(ids, test.expected);
    }
}

TEST_F(SessionDialogTest, AnEntryWhoseVisualIsMissingGetsNoRowAndTheNotFoundMessage)
{
    // Entry 51 has the missing visual and the lowest sort order, so it is handled first; rows for
    // 50 and 52 show that skipping it does not end the building of the list.
    Open(WithEntries({ { 50, 1, 2 }, { 51, 999, 1 }, { 52, 6, 3 } }));
    std::vector<int32_t> shown;
    for (auto* row : Dialog().rows())
        shown.push_back(row->item()->id);
    EXPECT_EQ(shown, (std::vector<int32_t> { 50, 52 }));
    // The message names the visual's id, 999, not the entry's id, 51.
    EXPECT_EQ(MessageBoxText(), "Контент с идентификатором 999 не найден!");
    EXPECT_TRUE(Dialog().canvas->isShowed());
}

TEST_F(SessionDialogTest, TapsWhileThePlayerIsBusyQueueOnlyTheLastAndPlayItOnceTheImagesAreIn)
{
    Open(DemoPlaylist());
    // With an idle player a tap is sent at once and the entry becomes the current one.
    RowOf(1).OnClick();
    EXPECT_EQ(played, (std::vector<int32_t> { 1 }));
    EXPECT_EQ(Dialog().playlistContent()->id, 1);

    // From here taps are parked in playlistContentQueued instead of being sent.
    player.busy = true;
    RowOf(2).OnClick();
    RowOf(3).OnClick();
    EXPECT_EQ(played.size(), 1u) << "nothing is sent while the player is busy";
    EXPECT_TRUE(app->log().Contains("[SessionDialog] ContentPlayer is busy, queue item [2]"));
    EXPECT_TRUE(app->log().Contains("[SessionDialog] ContentPlayer is busy, queue item [3]"));
    ASSERT_TRUE(Dialog().playlistContentQueued());
    // The queue is a single slot: 3 has replaced 2, which is why 2 is never played.
    EXPECT_EQ(Dialog().playlistContentQueued()->id, 3);
    // The last tapped row shows as selected, the others do not.
    EXPECT_TRUE(RowOf(3).goSelector->activeSelf());
    // Selection follows the last tap, not the entry last sent: 1 is the only one played so far,
    // yet its row is no longer selected.
    EXPECT_FALSE(RowOf(2).goSelector->activeSelf());
    EXPECT_FALSE(RowOf(1).goSelector->activeSelf());

    player.busy = false;
    // ImagesLoaded is the signal that makes the dialog send the queued entry.
    Events::Session::ImagesLoaded().Send();
    EXPECT_EQ(played, (std::vector<int32_t> { 1, 3 }));
    EXPECT_FALSE(Dialog().playlistContentQueued());
    // A second signal finds the slot empty; a leftover entry would be sent twice.
    Events::Session::ImagesLoaded().Send();
    EXPECT_EQ(played.size(), 2u) << "the queue was emptied when the entry became current";
}

TEST_F(SessionDialogTest, AQueuedEntryThatIsAlreadyCurrentIsNotSentAgain)
{
    Open(DemoPlaylist());
    RowOf(2).OnClick();
    // Kept so that exactly the same entry object can be announced again below.
    const PlaylistContentItemPtr current = Dialog().playlistContent();
    ASSERT_TRUE(current);
    player.busy = true;
    // The current entry announced again (a row of another list, say) while the player is busy.
    PlaylistContentListItem::onClick().Send(current);
    // The entry is queued even though it is already current; the comparison with the current entry
    // keeps it from being sent when the images are in.
    EXPECT_EQ(Dialog().playlistContentQueued(), current);
    Events::Session::ImagesLoaded().Send();
    EXPECT_EQ(played, (std::vector<int32_t> { 2 }));
}

TEST_F(SessionDialogTest, TappingTheSelectedRowDoesNothing)
{
    Open(DemoPlaylist());
    RowOf(1).OnClick();
    // The row is already selected after the first tap, so this one sends nothing.
    RowOf(1).OnClick();
    EXPECT_EQ(played, (std::vector<int32_t> { 1 }));
    // Back to the pause picture: no row is selected, so the entry can be tapped again.
    UiButtons::Send("STOP_CONTENT", UiButtons::EventType::CLICK);
    EXPECT_FALSE(RowOf(1).goSelector->activeSelf());
    // The dialog's current entry is cleared together with the row's selection.
    EXPECT_FALSE(Dialog().playlistContent());
    RowOf(1).OnClick();
    EXPECT_EQ(played, (std::vector<int32_t> { 1, 1 }));
}

TEST_F(SessionDialogTest, ThePriceIsWhiteWhenFreeGreenWhenCoveredAndRedWhenNotWhichRefusesTaps)
{
    Open(DemoPlaylist());
    // Taken once before the loop. Each case edits a fresh parse of it, so only the balance differs
    // between cases.
    const std::string billing = Billing::Serialize();
    struct Case {
        const char* name;
        int32_t entryId;
        const char* balance;
        bool byBalanceChange; // else by a new billing record
        const char* color;
        bool canPlay;
    };
    const Case cases[] = {
        { "app entry without a price", 7, "1500.5", false, "FFFFFF", true },
        { "image within the balance", 1, "1500.5", true, "00FF00", true },
        { "image beyond the balance", 1, "0.5", true, "FF0000", false },
        { "video beyond the balance", 2, "0", false, "FF0000", false },
        { "free entry with no balance", 7, "0", false, "FFFFFF", true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Json record = Json::parse(billing);
        // The balance is parsed as JSON, so it enters the record as a number and not as a string.
        record["balance"] = Json::parse(test.balance);
        Billing::Deserialize(record.dump());
        if (test.byBalanceChange)
            Billing::OnBalanceChanged().Send();
        else
            Billing::OnLoaded().Send();

        PlaylistContentListItem& row = RowOf(test.entryId);
        // The expected text is built from the real cost with the same formatter, so this pins the
        // colour and leaves the price itself free to change.
        const Decimal cost = Billing::GetContentCost(*row.item());
        EXPECT_EQ(row.textCost->text(), Billing::GetPriceStringUi(cost, true, test.color));
        EXPECT_EQ(row.canPlay(), test.canPlay);

        // Cleared before the stop as well as the tap, so the count covers both and a PlayContent
        // sent by either would be noticed.
        played.clear();
        // Deselects the row left by the case before. Otherwise "image beyond the balance" would
        // tap a row still selected from "image within the balance", and the tap would be ignored
        // for that reason and not for the price.
        UiButtons::Send("STOP_CONTENT", UiButtons::EventType::CLICK);
        row.OnClick();
        EXPECT_EQ(played.size(), test.canPlay ? 1u : 0u);
    }
}

TEST_F(SessionDialogTest, EscapeClosesThePlaylistOnlyWhenOpenShownAndNotFullScreen)
{
    struct Case {
        const char* name;
        bool open;
        bool fullscreen;
        bool hidden;
        bool escape;
        int stops;
    };
    // The first case meets every condition for closing; each of the others takes away exactly one,
    // so a failure points at the condition that was not respected.
    const Case cases[] = {
        { "open and shown", true, false, false, true, 1 },
        { "no key", true, false, false, false, 0 },
        { "no playlist", false, false, false, true, 0 },
        { "full screen", true, true, false, true, 0 },
        { "panel hidden", true, false, true, true, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.open)
            Open(DemoPlaylist());
        if (test.hidden)
            Dialog().canvas->Hide();
        player.fullscreen = test.fullscreen;
        // Reset after opening and hiding, so only the key press is counted.
        stopPlaylist = 0;
        if (test.escape) {
            app->InjectKey(engine::Key::Escape, engine::ButtonAction::Down);
            // The press gets a frame of its own before the release, so the key is seen going down.
            app->StepFrame();
            app->InjectKey(engine::Key::Escape, engine::ButtonAction::Up);
        }
        app->RunFrames(2);
        EXPECT_EQ(stopPlaylist, test.stops);
        // Leaves full screen and closes the playlist, so the next case starts from the same state
        // whatever this one did.
        player.fullscreen = false;
        UiButtons::Send("STOP_PLAYLIST", UiButtons::EventType::CLICK);
        app->RunFrames(10);
    }
}

TEST_F(SessionDialogTest, LogOutAndClearingTheOpenPlaylistsFilesCloseIt)
{
    struct Case {
        const char* name;
        bool open;
        std::function<void(const PlaylistPtr& open)> act;
        int stops;
    };
    // Clearing with nullptr means the whole cache, and it announces a stop even with nothing open.
    const Case cases[] = {
        { "log out", true, [](const PlaylistPtr&) { Events::LogOut().Send(); }, 1 },
        { "whole cache cleared", true, [](const PlaylistPtr&) { Events::PlaylistContentCleared().Send(nullptr); },
            1 },
        { "whole cache cleared, nothing open", false,
            [](const PlaylistPtr&) { Events::PlaylistContentCleared().Send(nullptr); }, 1 },
        { "the open playlist cleared (another copy of it)", true,
            [](const PlaylistPtr& open) {
                // A deserialized copy is another object, so the dialog cannot recognise its
                // playlist by comparing pointers.
                Events::PlaylistContentCleared().Send(Playlist::Deserialize(open->Serialize()));
            },
            1 },
        { "another playlist cleared", true,
            [](const PlaylistPtr&) {
                auto other = std::make_shared<Playlist>();
                // Only the id is set, which is enough to mark this as a different playlist.
                other->id = 2;
                Events::PlaylistContentCleared().Send(other);
            },
            0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const PlaylistPtr playlist = DemoPlaylist();
        if (test.open)
            Open(playlist);
        stopPlaylist = 0;
        test.act(playlist);
        app->RunFrames(10);
        EXPECT_EQ(stopPlaylist, test.stops);
        // The closed state is checked only where a stop is expected; "another playlist cleared"
        // must leave the dialog open.
        if (test.stops > 0) {
            EXPECT_FALSE(Dialog().canvas->isShowed());
            EXPECT_TRUE(Dialog().rows().empty());
            EXPECT_FALSE(Dialog().openedPlaylist());
        }
        // Closes what a case left open, so it cannot leak into a following one.
        if (Dialog().openedPlaylist())
            UiButtons::Send("STOP_PLAYLIST", UiButtons::EventType::CLICK);
    }
}

TEST_F(SessionDialogTest, ThePlayedEntryShowsItsInfoButtonAndTheAppIndication)
{
    Open(DemoPlaylist());
    SessionDialog& dialog = Dialog();
    // Nothing plays yet, so there is no info to offer.
    EXPECT_FALSE(dialog.goButtonContentItemInfo->activeSelf());

    RowOf(2).OnClick(); // the video, which has an info text
    EXPECT_TRUE(dialog.goButtonContentItemInfo->activeSelf());
    EXPECT_EQ(dialog.textContentItemInfo->text(), "Испытательная таблица");
    EXPECT_FALSE(dialog.goApp->activeSelf());

    // The info button opens the info panel, and a tap on the panel closes it.
    dialog.goButtonContentItemInfo->GetComponent<UiButton>()->Click();
    EXPECT_TRUE(dialog.goContentItemInfo->activeSelf());
    dialog.goContentItemInfo->GetComponent<UiButton>()->Click();
    EXPECT_FALSE(dialog.goContentItemInfo->activeSelf());

    // Going straight from an entry with info to one without must hide the button again, not leave
    // it with the old text.
    RowOf(7).OnClick(); // the app, without one
    EXPECT_FALSE(dialog.goButtonContentItemInfo->activeSelf());
    EXPECT_TRUE(dialog.goApp->activeSelf());

    // Stopping resets both marks of the played entry.
    UiButtons::Send("STOP_CONTENT", UiButtons::EventType::CLICK);
    EXPECT_FALSE(dialog.goApp->activeSelf());
    EXPECT_FALSE(dialog.goButtonContentItemInfo->activeSelf());
}

} // namespace
} // namespace podium::testing

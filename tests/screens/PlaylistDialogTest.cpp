// The playlists screen as the scene builds it: the filter's matching rules, the stable order, and
// against the demo server the loads at login, the recycled rows, the tag filter and its rows, and the
// rows' download controls through a whole download, a recycled row included.

#include "screens/PlaylistDialog.h"

#include "ScreensFixture.h"
#include "content/model/Playlist.h"
#include "content/model/Tag.h"
#include "content/stores/PlaylistDB.h"
#include "content/stores/TagDB.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/Text.h"
#include "foundation/Globals.h"
#include "scene/PlaylistsScreen.h"
#include "screens/TagsListItem.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiToggle.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace podium::testing {
namespace {

using namespace std::chrono_literals;

// Checks the playlists screen at two levels. Two plain tests pass hand-made playlists straight to
// the dialog's static filter and sort functions, with no server or scene. The fixture tests call
// Start() first: it serves a sample catalogue, signs in, builds the screen and sends the login
// event. They then drive the controls and read the result back from the dialog, the playlist store
// and the server's request log. Row objects are reused for other playlists, so a row is looked up
// by playlist id and looked up again after scrolling.
std::shared_ptr<Playlist> MakePlaylist(int32_t id, const std::string& name,
    std::optional<std::string> author = {}, std::vector<int32_t> tags = {},
    std::optional<std::string> timestamp = {}, bool available = true)
{
    auto playlist = std::make_shared<Playlist>();
    playlist->id = id;
    // The name is stored under "ru", so a test that reads it as the current text needs
    // Globals::language set to the same code.
    playlist->name.Set("ru", name);
    playlist->author = std::move(author);
    playlist->tags = std::move(tags);
    playlist->timestamp = std::move(timestamp);
    playlist->available = available;
    return playlist;
}

TEST(PlaylistDialogFilter, MatchesNameIgnoringCaseAuthorExactlyAndEveryTag)
{
    // Name matching works on text in the current language, and MakePlaylist fills in only the
    // Russian one.
    Globals::language = "ru";
    // The tags are deliberately unsorted: the case { 4, 3 } must match { 3, 1, 4 }, which shows
    // that neither order nor adjacency counts.
    const auto playlist = MakePlaylist(1, "Экскурсия по МУЗЕЮ науки", "Анна Петрова", { 3, 1, 4 });
    const auto untagged = MakePlaylist(2, "Экскурсия", "Анна Петрова");
    struct Case {
        const char* name;
        const char* text;
        const char* author;
        std::vector<int32_t> tags;
        bool matchesTagged;
        bool matchesUntagged;
    };
    // An empty text, author or tag list places no condition, and the conditions that are set must
    // hold together. In the last case "науки", the author and tag 1 all fit the first playlist,
    // while the second fails on both name and tag.
    const Case cases[] = {
        { "no filter", "", "", {}, true, true },
        { "Cyrillic substring in another case", "музею", "", {}, true, false },
        { "Latin-free capitals", "ЭКСКУРСИЯ", "", {}, true, true },
        { "not contained", "выставка", "", {}, false, false },
        { "author exactly", "", "Анна Петрова", {}, true, true },
        { "author differing in case only", "", "анна петрова", {}, false, false },
        { "every tag carried, any order", "", "", { 4, 3 }, true, false },
        { "one tag missing", "", "", { 3, 2 }, false, false },
        { "all three together", "науки", "Анна Петрова", { 1 }, true, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ContentFilterData filter;
        filter.name = test.text;
        filter.author = test.author;
        filter.tags = test.tags;
        EXPECT_EQ(PlaylistDialog::IsItemMatchFilter(*playlist, filter), test.matchesTagged);
        EXPECT_EQ(PlaylistDialog::IsItemMatchFilter(*untagged, filter), test.matchesUntagged);
    }
}

TEST(PlaylistDialogSort, AvailableFirstThenNewerFirstKeepingTheStoreOrderOfEqualKeys)
{
    // Ids follow store order, so ties are visible in the result. Playlists 2 and 4 share a
    // timestamp, as do 3 and 6, 5 has none, and 1 and 7 are unavailable.
    const std::vector<std::shared_ptr<Playlist>> store {
        MakePlaylist(1, "a", {}, {}, "2026-01-01 10:00:00", false),
        MakePlaylist(2, "b", {}, {}, "2026-03-01 10:00:00", true),
        MakePlaylist(3, "c", {}, {}, "2026-01-01 10:00:00", true),
        MakePlaylist(4, "d", {}, {}, "2026-03-01 10:00:00", true),
        MakePlaylist(5, "e", {}, {}, std::nullopt, true),
        MakePlaylist(6, "f", {}, {}, "2026-01-01 10:00:00", true),
        MakePlaylist(7, "g", {}, {}, "2026-05-01 10:00:00", false),
    };
    std::vector<int32_t> ids;
    for (const auto& playlist : PlaylistDialog::SortPlaylists(store))
        ids.push_back(playlist->id);
    // Among the available, March (2, 4) precedes January (3, 6), and the missing timestamp (5)
    // comes after every dated one. Playlist 7 has the newest date of all but still follows 5,
    // because availability is compared before time.
    EXPECT_EQ(ids, (std::vector<int32_t> { 2, 4, 3, 6, 5, 7, 1 }));
}

class PlaylistScreenTest : public ScreensFixture {
protected:
    // Brings the screen to the state after login with its list and tag rows filled. Options reach
    // the server before it starts, so a test can slow down file transfers, for example.
    void Start(contentserver::ServerOptions options = {})
    {
        // The extra playlists make the list much longer than a screenful, which the recycling
        // checks need, and let the catalogue test wait for more than 40 entries.
        StartServer(options, /*extraPlaylists=*/44);
        SignInAtServer();
        // Drops the sign-in calls from the log, so that Commands() begins with what the login
        // event below causes.
        _requests.clear();
        LoadScreens(
            [](engine::Transform& root, const Look& look) { PlaylistsScreen::Build(root, look, 64.0f); });
        _dialog = engine::Ref<PlaylistDialog>(engine::FindFirst<PlaylistDialog>());
        ASSERT_TRUE(_dialog);
        Events::LogIn().Send(Globals::user);
        // The loads finish asynchronously, so frames are pumped until both the list and the tag
        // rows have content. Waiting for the list alone could let a test read tagRows() too early.
        ASSERT_TRUE(
            Pump([this] { return Dialog().contentList().size() > 20 && !Dialog().tagRows().empty(); }));
        // Gives the list a few more frames to lay out its cells before a test looks for rows.
        RunFrames(3);
    }

    PlaylistDialog& Dialog() { return *_dialog.get(); }
    engine::RecyclingList& List() { return *Dialog().scroller.get(); }

    // The live row showing the playlist, or null.
    PlaylistListItem* RowOf(int32_t playlistId)
    {
        // The list's active cells are asked first. A cell of another type or without an item is
        // skipped, and so is one whose object is switched off, since it may still hold the
        // playlist it showed before.
        for (int32_t index = 0; index < List().activeCellCount(); ++index) {
            auto* row = dynamic_cast<PlaylistListItem*>(List().ActiveCell(index));
            if (row && row->item() && row->item()->id == playlistId && row->sceneObject().activeSelf())
                return row;
        }
        // Falls back to a search of the whole scene for a visible row that the list does not
        // report as an active cell.
        for (PlaylistListItem* row : engine::FindAll<PlaylistListItem>()) {
            if (row->item() && row->item()->id == playlistId && row->sceneObject().activeInHierarchy())
                return row;
        }
        return nullptr;
    }

    // Snapshot of a row's download controls, compared as a whole so that a control left on by
    // mistake fails the test as well as one that is missing. The values are positional: download,
    // abort and clear buttons, cover, download area, progress image.
    struct Shown {
        bool download, abort, clear, cover, area, fill;
        bool operator==(const Shown&) const = default;
    };
    static Shown ShownOn(PlaylistListItem& row)
    {
        // The first five values are the objects' own active flags, whereas the last is the enabled
        // flag of the image component.
        return Shown { row.buttonDownload->sceneObject().activeSelf(),
            row.buttonAbort->sceneObject().activeSelf(), row.buttonClear->sceneObject().activeSelf(),
            row.goCover->activeSelf(), row.goDownload->activeSelf(), row.imageDownloadProgress->enabled() };
    }

    engine::Ref<PlaylistDialog> _dialog;
};

TEST_F(PlaylistScreenTest, LoginLoadsTheCatalogueAndTheRowsAreRecycledNotOnePerPlaylist)
{
    Start();
    // Commands() returns a copy, so later requests cannot change the sequence being examined.
    const auto commands = Commands();
    ASSERT_GE(commands.size(), 5u);
    // The four loads start together at login; the playlists follow the catalogue.
    EXPECT_EQ(std::set<std::string>(commands.begin(), commands.begin() + 4),
        (std::set<std::string> { "get-content", "get-tags", "get-params", "get-billing-data" }));
    // The search starts after the first four entries, so get-playlists passes only if it was sent
    // later than the initial group.
    EXPECT_NE(std::find(commands.begin() + 4, commands.end(), "get-playlists"), commands.end());
    EXPECT_TRUE(Dialog().canvas->isShowed());
    EXPECT_TRUE(Dialog().buttonUpdate->interactable());

    const size_t playlists = PlaylistDB::items().size();
    ASSERT_GT(playlists, 20u);
    EXPECT_EQ(Dialog().contentList().size(), playlists);
    // Inactive objects are counted too; otherwise pooled rows that are switched off would escape
    // the comparison.
    const size_t rowObjects = engine::FindAll<PlaylistListItem>(engine::Inactive::Include).size();
    // A screenful of rows and the template, not a row per playlist; scrolling to the end reuses them.
    EXPECT_LT(rowObjects, playlists);
    List().JumpTo(static_cast<int32_t>(playlists) - 1);
    RunFrames(2);
    // The end of the visible range is an inclusive index: with 50 playlists it would be 49.
    EXPECT_EQ(List().visibleRange().second, static_cast<int32_t>(playlists) - 1);
    // One additional object is tolerated after the jump. Growth beyond that would mean scrolling
    // creates rows instead of reusing them.
    EXPECT_LE(engine::FindAll<PlaylistListItem>(engine::Inactive::Include).size(), rowObjects + 1);

    // The author drop-down offers every author once, after the "all" entry.
    EXPECT_EQ(Dialog().authors().size(), 4u);
}

TEST_F(PlaylistScreenTest, TypedTextFiltersInStoreOrderAndFindsARenamedPlaylist)
{
    Start();
    engine::InputField& search = *Dialog().inputFilter.get();
    // Notify::Yes makes the field report the change, which is what leads the dialog to filter
    // again.
    search.setText("ЛЕКЦИЯ", engine::Notify::Yes);
    ASSERT_FALSE(Dialog().contentList().empty());
    std::vector<int32_t> expected;
    for (const auto& playlist : PlaylistDB::items()) {
        // This comparison is case-sensitive while the typed text is in capitals, so the two lists
        // agree only if the dialog ignores case.
        if (playlist->name.text().find("Лекция") != std::string::npos)
            expected.push_back(playlist->id);
    }
    std::vector<int32_t> shown;
    for (const auto& playlist : Dialog().contentList())
        shown.push_back(playlist->id);
    EXPECT_EQ(shown, expected); // the store's order, not the sorted one

    // The store's playlists change in place and the store says so.
    const auto renamed = PlaylistDB::FindPlaylist(1);
    // FindPlaylist hands out the store's own object, so the rename already reaches the store;
    // UpdatePlaylist then announces it. The lower-case "новое" below must find the new name.
    renamed->name.Set("ru", "Новое имя");
    PlaylistDB::UpdatePlaylist(renamed);
    search.setText("новое", engine::Notify::Yes);
    ASSERT_EQ(Dialog().contentList().size(), 1u);
    EXPECT_EQ(Dialog().contentList()[0]->id, 1);
    search.setText("", engine::Notify::Yes);
    EXPECT_EQ(Dialog().contentList().size(), PlaylistDB::items().size());
}

TEST_F(PlaylistScreenTest, TagsFilterTheListAndTheTitleCountsThem)
{
    Start();
    std::vector<TagsListItem*> rows = Dialog().tagRows();
    ASSERT_EQ(rows.size(), 4u);
    TagsListItem* first = rows[0];
    TagsListItem* second = rows[1];
    // Notification is requested so that switching the toggle in code has the same effect on the
    // filter as a user's press.
    first->toggle->SetOn(/*notify=*/true);
    second->toggle->SetOn(/*notify=*/true);
    RunFrames(2);
    EXPECT_EQ(Dialog().textTagsHeader->text(), "TAGS (2)");
    EXPECT_TRUE(Dialog().goTagSelected->activeSelf());
    ASSERT_FALSE(Dialog().contentList().empty());
    for (const auto& playlist : Dialog().contentList()) {
        // Both tags are checked on each playlist, because selecting a second tag narrows the list:
        // carrying one of the two is not enough.
        EXPECT_TRUE(std::count(playlist->tags.begin(), playlist->tags.end(), first->tag()->id));
        EXPECT_TRUE(std::count(playlist->tags.begin(), playlist->tags.end(), second->tag()->id));
    }
    UiButtons::Send("CLEAR_TAGS", UiButtons::EventType::CLICK);
    EXPECT_EQ(Dialog().textTagsHeader->text(), "TAGS");
    EXPECT_FALSE(Dialog().goTagSelected->activeSelf());
    EXPECT_EQ(Dialog().contentList().size(), PlaylistDB::items().size());

    // A list that no longer uses a selected tag loses its row, and the filter loses the tag.
    first->toggle->SetOn(/*notify=*/true);
    // The id is copied now because the row is expected to disappear with the reload below.
    const int32_t dropped = first->tag()->id;
    std::string json = "[";
    for (const auto& playlist : PlaylistDB::items()) {
        // A round trip through JSON gives a separate playlist, so erasing the tag leaves the
        // store's objects untouched until LoadJson replaces the list.
        auto copy = Playlist::Deserialize(playlist->Serialize());
        std::erase(copy->tags, dropped);
        // While the string is still just "[" its size is 1 and no comma is added; each later
        // playlist is preceded by one.
        json += (json.size() > 1 ? "," : "") + copy->Serialize();
    }
    ASSERT_TRUE(PlaylistDB::LoadJson(json + "]", /*preview=*/false, /*sendEvent=*/true));
    RunFrames(2);
    for (TagsListItem* row : Dialog().tagRows())
        EXPECT_NE(row->tag()->id, dropped);
    EXPECT_EQ(Dialog().tagRows().size(), 3u);
    EXPECT_TRUE(Dialog().filterData().tags.empty());
}

TEST_F(PlaylistScreenTest, DownloadControlsFollowTheDownloadEvenAcrossRecycledRows)
{
    contentserver::ServerOptions options;
    options.fileBytesPerSecond = 400000; // a couple of seconds, so the row can be scrolled meanwhile
    Start(options);
    PlaylistListItem* row = RowOf(1);
    ASSERT_NE(row, nullptr);
    // Nothing downloaded yet: the download button, the download area and the progress image are
    // on.
    EXPECT_EQ(ShownOn(*row), (Shown { true, false, false, false, true, true }));

    row->buttonDownload->Click();
    row->buttonDownload->Click(); // a second press starts nothing more
    // The handlers are shared by the row class rather than kept per row, so a count of one proves
    // the second press added no download.
    EXPECT_EQ(PlaylistListItem::downloadingHandlers().size(), 1u);
    row = RowOf(1);
    ASSERT_NE(row, nullptr);
    // Running: abort has replaced download and the cover is on.
    EXPECT_EQ(ShownOn(*row), (Shown { false, true, false, true, true, true }));
    // Waits for real progress, so that the fill found after scrolling back can be told from a
    // freshly reset row.
    ASSERT_TRUE(Pump([&] { return RowOf(1)->imageDownloadProgress->fillAmount() > 0.0f; }));

    // Away and back: another row object may show the playlist, and it takes up the running download.
    List().JumpTo(static_cast<int32_t>(Dialog().contentList().size()) - 1);
    RunFrames(2);
    EXPECT_EQ(RowOf(1), nullptr);
    // No row shows the playlist now, yet its handler remains: the download does not depend on the
    // row that started it.
    ASSERT_EQ(PlaylistListItem::downloadingHandlers().size(), 1u);
    List().JumpTo(0);
    RunFrames(2);
    row = RowOf(1);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->buttonAbort->sceneObject().activeSelf());
    const float before = row->imageDownloadProgress->fillAmount();
    EXPECT_GT(before, 0.0f);
    // The row is looked up on every pass, and the longer limit leaves room for the throttled
    // transfer.
    ASSERT_TRUE(Pump([&] { return !RowOf(1)->isDownloading(); }, 60s));
    row = RowOf(1);
    // Finished: only the clear button and the area remain, and the progress image is disabled.
    EXPECT_EQ(ShownOn(*row), (Shown { false, false, true, false, true, false }));

    // Cleared: the download button again.
    PlaylistDB::ClearCache(1);
    RunFrames(2);
    EXPECT_EQ(ShownOn(*RowOf(1)), (Shown { true, false, false, false, true, true }));
}

TEST_F(PlaylistScreenTest, CatalogueTabLocksWhatTheUserLacksAndOpensItsPreview)
{
    Start();
    std::vector<std::shared_ptr<Playlist>> previews;
    Events::Session::LoadPlaylistPreview().Listen(
        _handler, [&previews](const std::shared_ptr<Playlist>& playlist) { previews.push_back(playlist); });
    std::vector<std::shared_ptr<Playlist>> opened;
    Events::Session::LoadPlaylist().Listen(
        _handler, [&opened](const std::shared_ptr<Playlist>& playlist) { opened.push_back(playlist); });
    // Sends the tab's toggle event by name, which switches the dialog to preview mode.
    UiToggles::Send("PLAYLISTS_PREVIEW", UiToggles::EventType::ON);
    ASSERT_TRUE(Pump([this] { return Dialog().previewMode() && Dialog().contentList().size() > 40; }));
    RunFrames(2);
    // The catalogue tab loads the preview list with tags, parameters and billing, not the content catalogue.
    ASSERT_TRUE(Pump([this] {
        // The login sent get-billing-data once, so a second one shows that the tab's own loads
        // have gone out and the counts below can be read.
        const auto sent = Commands();
        return std::count(sent.begin(), sent.end(), "get-billing-data") == 2;
    }));
    const auto commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "get-playlists-preview"), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "get-tags"), 2);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "get-content"), 1); // only the login's

    // The entries the user lacks come last.
    List().JumpTo(static_cast<int32_t>(Dialog().contentList().size()) - 1);
    RunFrames(2);
    const auto& last = Dialog().contentList().back();
    ASSERT_FALSE(last->available);
    PlaylistListItem* locked = RowOf(last->id);
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->goLockedIcon->activeSelf());
    EXPECT_FALSE(locked->goDownload->activeSelf());
    locked->buttonRow->Click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0]->id, last->id);
    // Opening the preview hides this screen, so the preview is closed below before the list is
    // used again.
    EXPECT_FALSE(Dialog().canvas->isShowed());

    // An available catalogue entry opens the user's own playlist of that id.
    UiButtons::Send("CLOSE_CONTENT_PREVIEW", UiButtons::EventType::CLICK);
    List().JumpTo(0);
    RunFrames(2);
    PlaylistListItem* available = RowOf(1);
    ASSERT_NE(available, nullptr);
    EXPECT_FALSE(available->goLockedIcon->activeSelf());
    available->buttonRow->Click();
    ASSERT_EQ(opened.size(), 1u);
    // Compares pointers, not ids: the event must carry the store's object and not the catalogue
    // entry with the same id.
    EXPECT_EQ(opened[0], PlaylistDB::FindPlaylist(1));
}

} // namespace
} // namespace podium::testing

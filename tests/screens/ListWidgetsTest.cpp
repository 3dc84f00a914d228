// The list pictures, the download speed tip and the content preview: what is loaded and shown, what is
// shared and given back, and what a late or malformed answer does.

#include "SampleMedia.h"
#include "ScreensFixture.h"
#include "content/cache/Cache.h"
#include "content/model/ContentDataVideo.h"
#include "content/model/ContentItem.h"
#include "content/model/Playlist.h"
#include "content/stores/PlaylistDB.h"
#include "engine/core/Objects.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "playback/ImageLoader.h"
#include "scene/PlaylistsScreen.h"
#include "screens/ContentImageUi.h"
#include "screens/DownloadSpeed.h"
#include "screens/PlaylistContentPreviewDialog.h"
#include "screens/PlaylistContentPreviewListItem.h"
#include "toolkit/UiAnchorAnimation.h"
#include "toolkit/UiCanvas.h"

#include <filesystem>

namespace podium::testing {
namespace {

// Looks up the loader's shared entry for a path and returns how many holders it has. A path
// without an entry counts as 0, so the tests can check a picture after its last holder let go
// without handling null.
int32_t CountOf(const std::string& path)
{
    const ImageLoader::Reference* reference = ImageLoader::FindReference(path);
    return reference ? reference->count : 0;
}

TEST(DownloadSpeedFormat, TwoDecimalsWithACommaAndGroupedThousands)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        { 1.5, "1,50" },
        { 0.0, "0,00" },
        { 12.345, "12,35" },
        { 999.999, "1\u00A0000,00" },
        { 1234.5, "1\u00A0234,50" },
        { 1234567.891, "1\u00A0234\u00A0567,89" },
        { -3.2, "-3,20" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(DownloadSpeed::FormatN2(test.value), test.text);
    }
}

class ListWidgetsTest : public ScreensFixture { };

// Counting 60 frames to the second, the second report comes 62 frames after the first. The check
// 90 frames later is 152 frames after the first report, past its own 2 s, so the tip can only
// still be up if the second report restarted the wait. Another 40 frames make 130 since the second
// report, just over the 120 that 2 s takes.
TEST_F(ListWidgetsTest, TheSpeedTipShowsEachReportAndHidesTwoSecondsAfterTheLast)
{
    LoadScreens([](engine::Transform& root, const Look& look) {
        engine::Image& tip = SceneKit::Surface(root, "Tip", look, "accent");
        SceneKit::Place(tip.sceneObject(), { 1.0f, 0.0f }, { -100.0f, 40.0f }, { 200.0f, 44.0f });
        engine::Text& text = SceneKit::Label(tip.transform(), "Speed", "", 18.0f, look);
        auto& animation = tip.sceneObject().AddComponent<UiAnchorAnimation>();
        animation.anchor = UiAnchorAnimation::Anchor::Right;
        auto& speed = root.sceneObject().AddComponent<DownloadSpeed>();
        speed.animDownloadSpeedTip = engine::Ref<UiAnchorAnimation>(animation);
        speed.textDownloadSpeedTip = engine::Ref<engine::Text>(text);
    });
    auto* speed = engine::FindFirst<DownloadSpeed>();
    auto* animation = engine::FindFirst<UiAnchorAnimation>();
    ASSERT_TRUE(speed && animation);
    const engine::Ref<engine::Text> text = speed->textDownloadSpeedTip;
    RunFrames(2);
    EXPECT_FALSE(animation->isShowed());

    // 1.5 and 2.25 are exact in binary floating point, so the expected texts do not depend on how
    // a float is rounded.
    Events::DownloadSpeed().Send(1.5f);
    RunFrames(2);
    EXPECT_EQ(text->text(), "1,50");
    EXPECT_TRUE(animation->isShowed());
    RunFrames(60); // 1 s: a second report comes and moves the hide
    Events::DownloadSpeed().Send(2.25f);
    RunFrames(90); // 1.5 s after it
    EXPECT_EQ(text->text(), "2,25");
    EXPECT_TRUE(animation->isShowed());
    RunFrames(40); // past 2 s after the last report
    EXPECT_FALSE(animation->isShowed());
}

// Follows the loader's count for one path through two widgets: 2 when both show it, 1 after one is
// disposed, still 1 after a load that is cancelled, 2 after a repeated load, and 0 once both are
// disposed.
TEST_F(ListWidgetsTest, ListPicturesShareOneTextureAndGiveTheirCountsBack)
{
    LoadScreens([](engine::Transform& root, const Look&) {
        for (const char* name : { "First", "Second" }) {
            engine::SceneObject& object = engine::CreateUiObject(name, &root);
            auto& picture = object.AddComponent<engine::RawImage>();
            auto& image = object.AddComponent<ContentImageUi>();
            image.image = engine::Ref<engine::RawImage>(picture);
            image.loadType = ContentImageUi::LoadType::Custom;
        }
    });
    // Both widgets are set up alike, so the test holds whichever of them is found first.
    const auto images = engine::FindAll<ContentImageUi>();
    ASSERT_EQ(images.size(), 2u);
    const engine::Ref<ContentImageUi> first(*images[0]);
    const engine::Ref<ContentImageUi> second(*images[1]);

    // A cached picture: the file at its catalogue size.
    ContentFile file;
    file.uri = "pictures/cover.png";
    std::filesystem::create_directories(std::filesystem::path(file.cachePath()).parent_path());
    contentserver::WritePng(file.cachePath(), 64, 32, 1);
    // The size is read back from disk because the encoded length of the PNG is not known before it
    // is written.
    file.size = static_cast<int64_t>(std::filesystem::file_size(file.cachePath()));

    struct Case {
        const char* name;
        std::optional<ContentFile> file;
    };
    // Both copies are taken once the file is complete, so each differs from a loadable one in a
    // single field and that field alone must stop the load.
    ContentFile empty = file;
    empty.size = 0;
    ContentFile noUri = file;
    noUri.uri = "";
    const Case nothing[] = { { "no file", std::nullopt }, { "size 0", empty }, { "empty uri", noUri } };
    for (const Case& test : nothing) {
        SCOPED_TRACE(test.name);
        first->LoadFile(test.file);
        RunFrames(2);
        EXPECT_FALSE(first->fileToLoad());
        EXPECT_FALSE(first->image->texture());
    }

    // A video item's picture is not an image: LoadImage only clears.
    auto video = std::make_shared<ContentItem>(ContentType::Video);
    first->LoadImage(video);
    EXPECT_FALSE(first->fileToLoad());

    first->LoadFile(file);
    second->LoadFile(file);
    ASSERT_TRUE(RunUntil([&] { return first->image->texture() && second->image->texture(); }, 5));
    // Compares the texture pointers, not the pixels: two separate decodes of the same file would
    // fail here. The count is then one for each widget.
    EXPECT_EQ(first->image->texture(), second->image->texture());
    EXPECT_EQ(CountOf(file.cachePath()), 2);
    EXPECT_EQ(first->image->texture()->width(), 64);

    first->Dispose();
    EXPECT_FALSE(first->image->texture());
    EXPECT_TRUE(second->image->texture());
    EXPECT_EQ(CountOf(file.cachePath()), 1);

    // Disposed during the one-frame wait: nothing is shown and no count is held.
    first->LoadFile(file);
    first->Dispose();
    // Three frames outlast the one-frame wait, so a load that carried on after Dispose would show
    // up here. The remaining count belongs to the second widget.
    RunFrames(3);
    EXPECT_FALSE(first->image->texture());
    EXPECT_EQ(CountOf(file.cachePath()), 1);

    // Targeted again before the decode: one count, for the file targeted last.
    first->LoadFile(file);
    first->LoadFile(file);
    RunFrames(3);
    // One count is the second widget's and one the first's; counting both LoadFile calls would
    // give 3.
    EXPECT_EQ(CountOf(file.cachePath()), 2);
    second->Dispose();
    first->Dispose();
    EXPECT_EQ(CountOf(file.cachePath()), 0);
}

// A null name, a null thumbnail and an unrecognised type are accepted, the type being read as
// NONE. A wrong shape is not: an object at the root, an element that is no object, a numeric type
// or a name given as a bare string makes the whole result empty.
TEST(ContentPreviewReading, ReadsTheArrayInOrderAndRefusesAnythingElse)
{
    const auto previews = PlaylistContentPreviewDialog::ReadPreviews(
        R"([{"type":"Quiz","name":{"dict":{"ru":"Квиз"}},"thumbnail":null},
            {"type":"Model","name":{"dict":{"ru":"Куб"}},"thumbnail":{"uri":"a/t.png","size":12}},
            {"type":"Unknown","name":null}])");
    ASSERT_TRUE(previews);
    ASSERT_EQ(previews->size(), 3u);
    EXPECT_EQ((*previews)[0].type, ContentType::Quiz);
    EXPECT_FALSE((*previews)[0].thumbnail);
    EXPECT_EQ((*previews)[1].name.Get("ru"), "Куб");
    EXPECT_EQ((*previews)[1].thumbnail->size, 12);
    EXPECT_EQ((*previews)[2].type, ContentType::NONE);
    for (const char* bad : { "{}", "[1]", "[{\"type\":5}]", "[{\"name\":\"plain\"}]", "not json" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PlaylistContentPreviewDialog::ReadPreviews(bad));
    }
}

// The order matters: the server must run before the sign-in, and the previews must have arrived
// before the two playlists can be picked from them.
TEST_F(ListWidgetsTest, ThePreviewListsTheEntriesWithBadgesAndDropsALateReply)
{
    StartServer({}, /*extraPlaylists=*/3);
    SignInAtServer();
    PlaylistDB::LoadPreviewFromServer();
    ASSERT_TRUE(Pump([] { return PlaylistDB::previewItems().size() == 5; }));
    LoadScreens(
        [](engine::Transform& root, const Look& look) { PlaylistsScreen::BuildPreview(root, look, 64.0f); });
    auto* found = engine::FindFirst<PlaylistContentPreviewDialog>();
    ASSERT_TRUE(found);
    const engine::Ref<PlaylistContentPreviewDialog> dialog(*found);
    std::shared_ptr<Playlist> locked;
    std::shared_ptr<Playlist> other;
    // Picks the playlists by id, so the order in which the server lists them does not matter.
    for (const auto& playlist : PlaylistDB::previewItems()) {
        if (playlist->id == 1002)
            locked = playlist;
        if (playlist->id == 2)
            other = playlist;
    }
    ASSERT_TRUE(locked && other);

    Events::Session::LoadPlaylistPreview().Send(locked);
    EXPECT_TRUE(dialog->canvas->isShowed()); // at once, before the answer
    ASSERT_TRUE(Pump([&] { return dialog->rows().size() == 2; }));
    EXPECT_EQ(dialog->textPlaylistName->text(), locked->name.text());
    EXPECT_TRUE(dialog->goPlaylistInfo->activeSelf());
    // These raw pointers are used only while the first playlist's rows stand; closing the dialog
    // further down empties the list.
    PlaylistContentPreviewListItem* picture = dialog->rows()[0].get();
    PlaylistContentPreviewListItem* quiz = dialog->rows()[1].get();
    EXPECT_EQ(picture->textName->text(), "Закат");
    EXPECT_FALSE(
        picture->goQuiz->activeSelf() || picture->goApp->activeSelf() || picture->goSlideshow->activeSelf());
    EXPECT_TRUE(quiz->goQuiz->activeSelf());
    EXPECT_FALSE(quiz->goApp->activeSelf() || quiz->goSlideshow->activeSelf());

    // A reply for a playlist the user has left is dropped.
    dialog->ShowContentPreview(other, R"([{"type":"App","name":{"dict":{"ru":"x"}},"thumbnail":null}])");
    EXPECT_EQ(dialog->rows().size(), 2u);
    EXPECT_EQ(dialog->textPlaylistName->text(), locked->name.text());

    // Closing clears once the panel has finished hiding; reopening shows only the new rows.
    UiButtons::Send("CLOSE_CONTENT_PREVIEW", UiButtons::EventType::CLICK);
    // Checked without running a frame in between: the click alone must not empty the rows while
    // the panel is still visible.
    EXPECT_EQ(dialog->rows().size(), 2u);
    ASSERT_TRUE(RunUntil([&] { return dialog->rows().empty(); }, 60));
    EXPECT_EQ(dialog->textPlaylistName->text(), "");
    Events::Session::LoadPlaylistPreview().Send(other);
    // The second playlist also has two entries. The list was seen empty before reopening, so these
    // two cannot be left over from the first one.
    ASSERT_TRUE(Pump([&] { return dialog->rows().size() == 2; }));
    EXPECT_EQ(dialog->textPlaylistName->text(), other->name.text());
}

} // namespace
} // namespace podium::testing

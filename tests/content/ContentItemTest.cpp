/*
 * Catalogue items are parsed from JSON here, written back, described as display text and resolved
 * into the files they need. Most of the JSON tests compare the output of Serialize with an exact
 * string, so key order, number format and the choice between omitting a key and writing null all
 * belong to the contract. Slideshows, quizzes and isNew reach other items by id, through whatever
 * items a TestCatalogue holds. Globals::user and Settings are static state that outlives a test,
 * so tests that set them also put them back.
 */
#include "content/model/ContentItem.h"

#include "ContentTestSupport.h"
#include "content/model/CatalogueReader.h"
#include "content/model/User.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "support/AppStatics.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

using testing::TempCacheDir;
using testing::TestCatalogue;

// An image item as the app writes it: every declared key in its order.
constexpr const char* ImageItemJson
    = R"({"id":12,"owner_id":3,"author":"Студия","name":{"dict":{"ru":"Закат","en":"Sunset"}},"type":"Image",)"
      R"("dir":"img12","tags":[1,5],"data":{"image":{"info":{"dict":{"ru":"Описание"}},"meta":"a2V5",)"
      R"("file":{"uri":"img12/sunset.jpg","size":2048},"thumbnail":{"uri":"img12/thumb.png","size":128},)"
      R"("visual_mode":"Sphere","stereo_mode":"TB","usage":"Cover"}},"category":2,"web_visible":true,)"
      R"("timestamp":"2026-12-01 10:00:00","childs":[4]})";

// Joins the uris in list order with commas and keeps duplicates, so one string comparison checks
// content, order and repetition. A null uri shows as <null>, and an empty list gives an empty
// string.
std::string Files(const std::vector<ContentFile>& files)
{
    std::string text;
    for (const auto& file : files)
        text += (text.empty() ? "" : ",") + file.uri.value_or("<null>");
    return text;
}

TEST(ContentItemJson, ImageItemReadsAndWritesBackItsExactText)
{
    // The same item with its keys shuffled, unknown keys and server noise must come out canonical.
    const std::string shuffled
        = R"({"extra":{"a":[1,{"b":null}]},"type":"Image","id":12,"owner_id":3,"author":"Студия",)"
          R"("name":{"dict":{"ru":"Закат","en":"Sunset"}},"dir":"img12","tags":[1,5],"category":2,)"
          R"("data":{"image":{"usage":"Cover","stereo_mode":"TB","visual_mode":"Sphere","meta":"a2V5",)"
          R"("thumbnail":{"size":128,"uri":"img12/thumb.png"},"file":{"uri":"img12/sunset.jpg","size":2048},)"
          R"("info":{"dict":{"ru":"Описание"}},"unknown":1}},"web_visible":true,)"
          R"("timestamp":"2026-12-01 10:00:00","childs":[4]})";
    const auto item = ContentItem::Deserialize(shuffled);
    // The keys "extra" and "unknown" are dropped without an error, at the top level and inside the
    // image data, and the rest comes out in declared order.
    EXPECT_EQ(item->Serialize(), ImageItemJson);
    // The canonical text is its own fixed point, so loading and saving an item again and again
    // cannot change it.
    EXPECT_EQ(ContentItem::Deserialize(ImageItemJson)->Serialize(), ImageItemJson);
}

// The tag form leaves out name, type, data, timestamp and childs, and keeps the remaining keys in
// the same order as the full form.
TEST(ContentItemJson, SerializeTagsKeepsOnlyTheTagFields)
{
    const auto item = ContentItem::Deserialize(ImageItemJson);
    EXPECT_EQ(item->SerializeTags(),
        R"({"id":12,"owner_id":3,"author":"Студия","dir":"img12","tags":[1,5],"category":2,"web_visible":true})");
}

// A key that is absent or null leaves the member as the constructor set it. On writing, author,
// dir, timestamp, info and meta are skipped when they have no value, while a file without a uri is
// still written, with null and size 0.
TEST(ContentItemJson, MissingKeysKeepConstructorValuesAndAreWrittenInFull)
{
    const auto item = ContentItem::Deserialize(R"({"id":1,"name":null,"data":{"image":{}}})");
    EXPECT_EQ(item->type, ContentType::Image);
    EXPECT_EQ(item->category, 1);
    EXPECT_EQ(item->Serialize(),
        R"({"id":1,"owner_id":0,"name":{"dict":{}},"type":"Image","tags":[],"data":{"image":{)"
        R"("file":{"uri":null,"size":0},"thumbnail":{"uri":null,"size":0},"visual_mode":"Flat","stereo_mode":"Mono",)"
        R"("usage":"Content"}},"category":1,"web_visible":false,"childs":[]})");
}

// Three inputs behave differently: a known name maps to its value, a number without a name is kept
// and written back as a number, and an unknown name throws, because there is no value to keep for
// it.
TEST(ContentItemJson, EnumerationsTravelByNameAndKeepUnknownValues)
{
    const auto item = ContentItem::Deserialize(
        R"({"type":"Video","data":{"video":{"visual_mode":7,"stereo_mode":"lr","streams":[{"quality":"High"},{"quality":5}]}}})");
    ASSERT_NE(item->video(), nullptr);
    EXPECT_EQ(item->type, ContentType::Video);
    EXPECT_EQ(static_cast<int32_t>(item->video()->visualMode), 7);
    // The lower-case "lr" is accepted on reading and comes back as "LR" on writing.
    EXPECT_EQ(item->video()->stereoMode, StereoMode::LR);
    const std::string written = item->Serialize();
    EXPECT_NE(written.find(R"("visual_mode":7,"stereo_mode":"LR")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("streams":[{"quality":"High","files":[]},{"quality":5,"files":[]}])"),
        std::string::npos)
        << written;

    // A type number without a name still yields an item, so data from a newer catalogue survives a
    // load and save.
    const auto unknown = ContentItem::Deserialize(R"({"type":42})");
    EXPECT_EQ(static_cast<int32_t>(unknown->type), 42);
    EXPECT_NE(unknown->Serialize().find(R"("type":42,)"), std::string::npos);
    EXPECT_THROW(ContentItem::Deserialize(R"({"type":"Hologram"})"), CatalogueError);
}

// A float is written with the fewest digits that read back to the same value: 0.1 stays 0.1, not
// 0.100000001, and the whole number 90 becomes 90.0. An info whose one text is empty counts as no
// info and disappears.
TEST(ContentItemJson, ModelFloatsAreWrittenInTheirShortestFormAndEmptyInfoIsLeftOut)
{
    const auto item = ContentItem::Deserialize(
        R"({"id":7,"type":"Model","data":{"model":{"position":[1,0.1,-2.5],"rotation_x":90,"rotation_y":0.1,)"
        R"("info":{"dict":{"ru":""}},"file":{"uri":"m/a.glb","size":10},)"
        R"("pins":[{"position":[0,1],"rotation":[1.5,2,-3],"name":{"dict":{"ru":"Пин"}}}]}}})");
    ASSERT_NE(item->model(), nullptr);
    EXPECT_EQ(item->model()->scale, 1.0f);
    // The pin's position had two numbers instead of three, so it reads as all zeros rather than as
    // a partly filled vector. Its rotation, with three numbers, is kept.
    EXPECT_EQ(item->Serialize(),
        R"({"id":7,"owner_id":0,"name":{"dict":{}},"type":"Model","tags":[],"data":{"model":{)"
        R"("position":[1.0,0.1,-2.5],"rotation_x":90.0,"rotation_y":0.1,"scale":1.0,)"
        R"("file":{"uri":"m/a.glb","size":10},"thumbnail":{"uri":null,"size":0},)"
        R"("pins":[{"position":[0.0,0.0,0.0],"rotation":[1.5,2.0,-3.0],"name":{"dict":{"ru":"Пин"}}}]}},)"
        R"("category":1,"web_visible":false,"childs":[]})");
}

// For author, an empty text is a value and is written, while a null dir is left out. The bundle_id
// of an app follows another rule: its null is written as null, so the key is present either way.
TEST(ContentItemJson, NullTextsStayDistinctFromEmptyOnes)
{
    const auto item = ContentItem::Deserialize(
        R"({"author":"","dir":null,"type":"App","data":{"app":{"bundle_id":null}}})");
    EXPECT_EQ(item->author, std::optional<std::string>(""));
    EXPECT_FALSE(item->dir.has_value());
    EXPECT_EQ(item->Serialize(),
        R"({"id":0,"owner_id":0,"author":"","name":{"dict":{}},"type":"App","tags":[],"data":{"app":{"bundle_id":null}},)"
        R"("category":1,"web_visible":false,"childs":[]})");
}

TEST(ContentItemDisplay, TextsFollowTypeAndModes)
{
    struct Case {
        const char* json;
        const char* type;
        const char* visual;
        const char* stereo;
        const char* usage;
    };
    // A dash marks a property that the type does not have or a number without a name, such as
    // usage 9 or type -1. The usage text of non-image items still reads as content, and models and
    // slideshows count as 360 although they have no stereo mode.
    const Case cases[] = {
        { R"({"type":"Image","data":{"image":{"visual_mode":"Sphere","stereo_mode":"LR","usage":"Pause"}}})",
            "Изображение", "360", "Стерео LR", "Пауза" },
        { R"({"type":"Video","data":{"video":{"is_hls":true}}})", "Видео (HLS)", "2D", "Моно", "Контент" },
        { R"({"type":"Video","data":{"video":{"stereo_mode":"TB"}}})", "Видео", "2D", "Стерео TB",
            "Контент" },
        { R"({"type":"Model","data":{"model":{}}})", "Модель", "360", "-", "Контент" },
        { R"({"type":"Slideshow","data":{"slideshow":{}}})", "Слайдшоу", "360", "-", "Контент" },
        { R"({"type":"Quiz","data":{"quiz":{}}})", "Квиз", "-", "-", "Контент" },
        { R"({"type":"Audio","data":{"audio":{}}})", "Аудио", "-", "-", "Контент" },
        { R"({"type":"App","data":{"app":{}}})", "Приложение", "-", "-", "Контент" },
        { R"({"type":"Image","data":{"image":{"usage":9}}})", "Изображение", "2D", "Моно", "-" },
        { R"({"type":-1})", "-", "-", "-", "Контент" },
    };
    for (const auto& test : cases) {
        // The cases share the assertions below, so the JSON in the trace tells which one failed.
        SCOPED_TRACE(test.json);
        const auto item = ContentItem::Deserialize(test.json);
        EXPECT_EQ(item->TextType(), test.type);
        EXPECT_EQ(item->TextVisualMode(), test.visual);
        EXPECT_EQ(item->TextStereoMode(), test.stereo);
        EXPECT_EQ(item->TextImageUsage(), test.usage);
    }
}

// Callers may ask any item for modes and info without checking its type first. A quiz has neither,
// so it answers with neutral values and a null localized string instead of failing.
TEST(ContentItemProperties, KindDecidesVisualityModesAndInfo)
{
    // An item constructed with a type takes its owner from Globals::user, so a user left by an
    // earlier test must be gone first.
    Globals::ResetForTesting();
    const auto quiz = ContentItem(ContentType::Quiz);
    EXPECT_FALSE(quiz.isVisual());
    EXPECT_EQ(quiz.visualMode(), VisualMode::Flat);
    EXPECT_EQ(quiz.stereoMode(), StereoMode::NONE);
    EXPECT_EQ(quiz.info(), "");
    EXPECT_EQ(quiz.infoLocalizedString(), nullptr);

    auto model = ContentItem(ContentType::Model);
    model.model()->info.Set("ru", "о модели");
    EXPECT_TRUE(model.isVisual());
    EXPECT_EQ(model.visualMode(), VisualMode::Sphere);
    EXPECT_EQ(model.imageUsage(), ImageUsage::NONE);
    EXPECT_EQ(model.info(), "о модели");

    EXPECT_FALSE(ContentItem(ContentType::Audio).isVisual());
    EXPECT_TRUE(ContentItem(ContentType::Slideshow).isVisual());
    // An item of type NONE has no data object to ask, and its file list is simply empty.
    EXPECT_EQ(ContentItem(ContentType::NONE).files().size(), 0u);
}

TEST(ContentItemProperties, ANewItemBelongsToTheSignedInUser)
{
    Globals::ResetForTesting();
    EXPECT_EQ(ContentItem(ContentType::Image).author, std::nullopt);
    auto user = std::make_shared<User>();
    user->id = 41;
    user->groupName = "Школа №5";
    Globals::user = user;
    const ContentItem item(ContentType::Video);
    // The user is removed before the checks, which shows that the item copied the id and the group
    // name when it was constructed and does not read them from the account later.
    Globals::ResetForTesting();
    EXPECT_EQ(item.ownerId, 41);
    EXPECT_EQ(item.author, "Школа №5");
    ASSERT_NE(item.video(), nullptr);
    EXPECT_EQ(ContentItem().ownerId, 0) << "the reader's constructor takes nothing from the account";
}

// The answer comes from a catalogue lookup at the time of the call. Changing the id alone turns it
// from true to false for 5 and back to true for 6.
TEST(ContentItemProperties, IsNewWhenTheCatalogueLacksTheId)
{
    TestCatalogue catalogue;
    catalogue.AddImage(5, "a/b.jpg", 1);
    ContentItem item(ContentType::Image);
    EXPECT_TRUE(item.isNew());
    item.id = 5;
    EXPECT_FALSE(item.isNew());
    item.id = 6;
    EXPECT_TRUE(item.isNew());
}

// The tests here change Settings::videoQuality and Settings::isOperator, which are static.
// TearDown restores them so that the choice of streams in later tests does not depend on the order
// of execution.
class VideoStreamChoice : public ::testing::Test {
protected:
    void TearDown() override { testing::ResetAppStatics(); }

    // Builds a video with a 1-byte thumbnail and one 10-byte file per stream, in the given order,
    // so n streams add up to 1 + 10n bytes.
    static ContentDataVideo Video(std::initializer_list<std::pair<VideoQuality, const char*>> streams)
    {
        ContentDataVideo video;
        video.thumbnail = { "v/t.jpg", 1 };
        for (const auto& [quality, uri] : streams)
            video.streams.push_back({ quality, { ContentFile { uri, 10 } } });
        return video;
    }
};

TEST_F(VideoStreamChoice, TakesTheHighestQualityWithinTheSettingAndTheLastOfEquals)
{
    struct Case {
        const char* name;
        ContentDataVideo video;
        VideoQuality setting;
        const char* played;
    };
    // The setting is an upper bound. With High and Low at Low, High is above it and Low plays.
    // With High alone at Low nothing fits, so the lowest stream present plays anyway. Between two
    // equal qualities the later one wins, and without streams the result is a file with a null
    // uri.
    const Case cases[] = {
        { "High and Low at Low", Video({ { VideoQuality::High, "v/h" }, { VideoQuality::Low, "v/l" } }),
            VideoQuality::Low, "v/l" },
        { "High and Low at High", Video({ { VideoQuality::High, "v/h" }, { VideoQuality::Low, "v/l" } }),
            VideoQuality::High, "v/h" },
        { "two Lows", Video({ { VideoQuality::Low, "v/a" }, { VideoQuality::Low, "v/b" } }),
            VideoQuality::Low, "v/b" },
        { "only High at Low plays the lowest present", Video({ { VideoQuality::High, "v/h" } }),
            VideoQuality::Low, "v/h" },
        { "no streams", Video({}), VideoQuality::Low, "<null>" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Settings::videoQuality = test.setting;
        EXPECT_EQ(test.video.playFile().uri.value_or("<null>"), test.played);
    }
}

TEST_F(VideoStreamChoice, FilesHoldTheThumbnailAndTheChosenOrEveryStream)
{
    const auto video = Video({ { VideoQuality::High, "v/h" }, { VideoQuality::Low, "v/l" } });
    EXPECT_EQ(Files(video.Files()), "v/t.jpg,v/l");
    EXPECT_EQ(Files(video.AllFiles()), "v/t.jpg,v/h,v/l");
    // The flag selects between the two lists: 1 + 10 for the thumbnail and the chosen stream, 1 +
    // 10 + 10 for the thumbnail and both streams.
    EXPECT_EQ(video.ContentSize(false), 11);
    EXPECT_EQ(video.ContentSize(true), 21);
    // An operator gets all streams from Files() whatever the quality setting is. A video without
    // streams adds no placeholder file, even in this mode.
    Settings::isOperator = true;
    EXPECT_EQ(Files(video.Files()), "v/t.jpg,v/h,v/l");
    EXPECT_EQ(Files(Video({}).Files()), "v/t.jpg");
}

// Covers the listing rules per type and then the comparison with the cache. Composite items ask
// the catalogue for the items they refer to, so the files of a slideshow change with the catalogue
// and not just with the slideshow.
TEST(ContentItemFiles, EachKindListsItsFiles)
{
    TempCacheDir dir;
    TestCatalogue catalogue;
    auto image = catalogue.AddImage(1, "i1/a.jpg", 4);
    auto audio = std::make_shared<ContentItem>(ContentType::Audio);
    audio->id = 2;
    audio->audio()->files = { { "au/a.mp3", 7 }, { "au/b.mp3", 3 } };
    catalogue.Add(audio);

    auto slideshow = ContentItem(ContentType::Slideshow);
    slideshow.slideshow()->audioId = 2;
    slideshow.slideshow()->items
        = { SlideshowItem { 1, 0 }, SlideshowItem { 99, 5 }, SlideshowItem { 1, 9 } };
    // A missing slide contributes nothing; a repeated one counts twice.
    EXPECT_EQ(Files(slideshow.files()), "au/a.mp3,au/b.mp3,i1/a.jpg,i1/a.jpg.thumb,i1/a.jpg,i1/a.jpg.thumb");
    // The audio files come first with 7 + 3 bytes, then the image twice with 4 for the file and 1
    // for the thumbnail, 20 in total. The missing slide 99 adds no bytes.
    EXPECT_EQ(slideshow.contentSize(), 7 + 3 + 4 + 1 + 4 + 1);
    ASSERT_TRUE(slideshow.thumbnail().has_value());
    EXPECT_EQ(slideshow.thumbnail()->uri, "i1/a.jpg.thumb");

    auto imageOnly = ContentItem(ContentType::Image);
    // An image lists its file and its thumbnail even when neither has a uri, so callers must
    // expect null uris in the list.
    EXPECT_EQ(Files(imageOnly.files()), "<null>,<null>");
    auto app = ContentItem(ContentType::App);
    EXPECT_TRUE(app.files().empty());
    // With no files there is nothing left to fetch, so the item counts as downloaded.
    EXPECT_TRUE(app.isDownloaded());

    dir.WriteFile("i1/a.jpg", 4);
    dir.WriteFile("i1/a.jpg.thumb", 2); // One byte too many: not cached.
    // A cached file counts when its size equals the declared one. The 4-byte image matches and the
    // thumbnail does not, so just the thumbnail's declared 1 byte remains.
    EXPECT_EQ(image->sizeToDownload(), 1);
    EXPECT_FALSE(image->isDownloaded());
    dir.WriteFile("i1/a.jpg.thumb", 1);
    EXPECT_TRUE(image->isDownloaded());
}

// Items can refer to each other in a circle, and listing their files must still end. An item that
// is already being listed further up is skipped when it is reached again.
TEST(ContentItemFiles, NestedSlideshowsAndQuizzesCannotRecurse)
{
    TestCatalogue catalogue;
    catalogue.AddImage(1, "i1/a.jpg", 4);
    auto outer = catalogue.Add(std::make_shared<ContentItem>(ContentType::Slideshow));
    outer->id = 10;
    auto inner = catalogue.Add(std::make_shared<ContentItem>(ContentType::Quiz));
    inner->id = 11;
    // The slideshow shows itself, the image and the quiz; the quiz shows the slideshow and the image.
    outer->slideshow()->items = { SlideshowItem { 10, 0 }, SlideshowItem { 1, 0 }, SlideshowItem { 11, 0 } };
    QuizQuestion question;
    question.visualId = 10;
    question.audioId = 1;
    inner->quiz()->questions.push_back(question);

    // From the slideshow: itself is skipped, the image gives two files, and the quiz skips the
    // slideshow and gives the image's two again through audioId. From the quiz, the slideshow
    // contributes two files and audioId the other two, so both lists look the same.
    EXPECT_EQ(Files(outer->files()), "i1/a.jpg,i1/a.jpg.thumb,i1/a.jpg,i1/a.jpg.thumb");
    EXPECT_EQ(Files(inner->files()), "i1/a.jpg,i1/a.jpg.thumb,i1/a.jpg,i1/a.jpg.thumb");

    // A first slide that leads back to itself has no thumbnail rather than no end.
    outer->slideshow()->items = { SlideshowItem { 10, 0 } };
    EXPECT_FALSE(outer->thumbnail().has_value());
}

// A reference keeps the item it found, and the lookup counter shows when it asks again. What it
// keeps is valid for one id and one state of the catalogue, so a change of either leads to a new
// lookup.
TEST(ContentItemReferences, RememberedItemsFollowIdsAndReloads)
{
    TestCatalogue catalogue;
    auto first = catalogue.AddImage(1, "i1/a.jpg", 4);
    ContentDataSlideshow slideshow;
    slideshow.audioId = 1;
    EXPECT_EQ(slideshow.audio(), first);
    const int lookups = catalogue.lookups;
    EXPECT_EQ(slideshow.audio(), first);
    EXPECT_EQ(catalogue.lookups, lookups) << "a remembered item is served without a lookup";

    // A reload replaces the list: the reference moves to the new object with the same id.
    auto reloaded = ContentItem::Deserialize(R"({"id":1,"data":{"image":{}}})");
    catalogue.Replace({ reloaded });
    EXPECT_EQ(slideshow.audio(), reloaded);

    slideshow.audioId = 2;
    EXPECT_EQ(slideshow.audio(), nullptr);
    // A miss is not remembered. The item may be added later, and a remembered null would hide it.
    const int failed = catalogue.lookups;
    EXPECT_EQ(slideshow.audio(), nullptr);
    EXPECT_EQ(catalogue.lookups, failed + 1) << "a failed lookup is repeated";
    slideshow.audioId = 0;
    EXPECT_EQ(slideshow.audio(), nullptr);
    EXPECT_EQ(catalogue.lookups, failed + 1) << "id 0 asks nothing";
}

// No TestCatalogue exists here, so there is no one to ask. The reference answers null, as it does
// for an unknown id.
TEST(ContentItemReferences, WithoutResolverNothingIsFound)
{
    SlideshowItem slide;
    slide.id = 3;
    EXPECT_EQ(slide.item(), nullptr);
}

} // namespace
} // namespace podium

/*
 * Checks the link messages in three steps: their JSON text, their making from a ContentItem, and
 * their passage through the event channels. On the wire a message is an envelope with a "type" and
 * a "message", the latter being JSON text stored as a string, so quotes inside it are escaped once
 * more. Serialize writes that form, GetMessage turns it back into an object of the right class,
 * and Process raises the channel of that class. Texts are compared character by character, so key
 * order, omitted keys and number format are all part of what is tested. No connection is opened: a
 * MessageClient appears only as the connection argument.
 */
#include "link/NetMessageSystem.h"

#include "EventTestSupport.h"
#include "content/model/ContentItem.h"
#include "foundation/Events.h"
#include "link/MessageClient.h"

#include <gtest/gtest.h>

#include <set>

namespace podium {
namespace {

using namespace NetMessageSystem;

ContentFile File(const char* uri, int64_t size)
{
    return ContentFile { .uri = std::string(uri), .size = size };
}

// The inner JSON text an envelope carries for a message.
std::string Inner(const INetMessage& message)
{
    // Parsing the envelope removes the outer level of escaping, so the expected texts in the
    // tables can be written as plain JSON.
    const auto envelope = Json::parse(NetMessageWrapper::Serialize(message));
    return envelope.at("message").get<std::string>();
}

TEST(NetMessageWrapperSerialize, WritesTypeThenTheInnerTextAsOneString)
{
    EXPECT_EQ(NetMessageWrapper::Serialize(CloseContent()), R"({"type":"CloseContent","message":"{}"})");
    EXPECT_EQ(NetMessageWrapper::Serialize(PauseMedia(true)),
        R"({"type":"PauseMedia","message":"{\"pause\":true}"})");
}

TEST(NetMessageWrapperSerialize, EveryMessageWritesItsDeclaredKeysInOrder)
{
    const std::vector<ContentFile> files { File("1/a.mp4", 10), File("1/b.mp4", 20) };
    // An optional value that is not set leaves its key out, while an empty list is written as [].
    // Modes are written by name. Floats must use the shortest text that gives the same float: 0.1f
    // becomes 0.1 and not the longer digits it has as a double. The size of 5000000000 does not
    // fit in 32 bits.
    const struct {
        std::shared_ptr<INetMessage> message;
        const char* inner;
    } cases[] = {
        { std::make_shared<AcceptConnection>("192.168.1.2"), R"({"serverIp":"192.168.1.2"})" },
        { std::make_shared<CacheSize>(int64_t { 5'000'000'000 }), R"({"size":5000000000})" },
        { std::make_shared<ClearCache>(), "{}" },
        { std::make_shared<ClearScreen>(VisualMode::Sphere), R"({"visualMode":"Sphere"})" },
        { std::make_shared<CloseContent>(), "{}" },
        { std::make_shared<ConfirmConnection>(42), R"({"clientId":42})" },
        { std::make_shared<ContentFilesCancelDownload>("r1"), R"({"requestId":"r1"})" },
        { std::make_shared<ContentFilesCancelDownload>(), "{}" },
        { std::make_shared<ContentFilesDownload>("r2", files),
            R"({"requestId":"r2","files":[{"uri":"1/a.mp4","size":10},{"uri":"1/b.mp4","size":20}]})" },
        { std::make_shared<ContentFilesDownloadedInfo>("r3", 30, 10),
            R"({"requestId":"r3","sizeFiles":30,"sizeDownloaded":10})" },
        { std::make_shared<ContentFilesDownloadedInfoRequest>("r4", std::vector<ContentFile> {}),
            R"({"requestId":"r4","files":[]})" },
        { std::make_shared<GetCacheSize>(), "{}" },
        { std::make_shared<LoadImage>(File("2/p.jpg", 7), "key", VisualMode::Flat, StereoMode::TB),
            R"({"file":{"uri":"2/p.jpg","size":7},"meta":"key","visualMode":"Flat","stereoMode":"TB"})" },
        { std::make_shared<LoadModel>(File("3/m.glb", 9), std::nullopt),
            R"({"file":{"uri":"3/m.glb","size":9}})" },
        { std::make_shared<ModelAnimation>(-1), R"({"index":-1})" },
        { std::make_shared<ModelResetView>(), "{}" },
        { std::make_shared<ModelTransform>(1.5f, -2.0f, 0.1f, 0.0f, 1.0f),
            R"({"rotX":1.5,"rotY":-2.0,"moveX":0.1,"moveY":0.0,"scale":1.0})" },
        { std::make_shared<PauseMedia>(false), R"({"pause":false})" },
        { std::make_shared<PlayAudio>(files, files[0], "mk"),
            R"({"files":[{"uri":"1/a.mp4","size":10},{"uri":"1/b.mp4","size":20}],"playFile":{"uri":"1/a.mp4","size":10},"meta":"mk"})" },
        { std::make_shared<PlayVideo>(
              std::nullopt, std::nullopt, VisualMode::Sphere, StereoMode::LR, std::nullopt, true),
            R"({"visualMode":"Sphere","stereoMode":"LR","autoPlay":true})" },
        { std::make_shared<RequestConnection>(7), R"({"clientId":7})" },
        { std::make_shared<SeekAudio>(12.25f), R"({"seek":12.25})" },
        { std::make_shared<SeekVideo>(0.1f), R"({"seek":0.1})" },
        { std::make_shared<ServerUrl>("https://example.org"), R"({"url":"https://example.org"})" },
        { std::make_shared<StopAudio>(), "{}" },
        { std::make_shared<StopVideo>(), "{}" },
    };
    // A set, because ContentFilesCancelDownload has two rows, one with and one without its id.
    std::set<std::string> covered;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message->TypeName());
        covered.insert(test.message->TypeName());
        const std::string envelope = NetMessageWrapper::Serialize(*test.message);
        EXPECT_EQ(Inner(*test.message), test.inner);
        // Reading the envelope back and writing it again gives the same text.
        const auto decoded = NetMessageWrapper::GetMessage(envelope);
        // TypeName() is compared by its characters, since two objects need not return the same
        // pointer.
        EXPECT_STREQ(decoded->TypeName(), test.message->TypeName());
        // A key that was left out has to be still unset after reading. If it came back as a
        // default value, the second text would gain a key.
        EXPECT_EQ(NetMessageWrapper::Serialize(*decoded), envelope);
        EXPECT_EQ(NetMessageWrapper::GetMessageType(envelope), std::string(test.message->TypeName()));
    }
    // The 26 rows hold 25 different types. A new message type needs a row above and a higher
    // number in both of these checks.
    EXPECT_EQ(covered.size(), 25u);
    EXPECT_EQ(NetMessageWrapper::MessageTypes().size(), 25u);
}

TEST(NetMessageWrapperSerialize, RefusesAModeOutsideItsEnumerationRatherThanWriteANumber)
{
    // GetMessage accepts modes only by name, so a number written here would fail at the receiving
    // end. The error belongs to the sender, where the bad value is.
    EXPECT_THROW(NetMessageWrapper::Serialize(ClearScreen(static_cast<VisualMode>(99))), NetMessageError);
    EXPECT_THROW(NetMessageWrapper::Serialize(PlayVideo(std::nullopt, std::nullopt, VisualMode::Flat,
                     static_cast<StereoMode>(7), std::nullopt, true)),
        NetMessageError);
}

TEST(NetMessageWrapperGetMessage, MissingAndNullKeysKeepTheirDefaults)
{
    // A null is treated like a missing key and an unknown key is skipped. The cast gives null if
    // the object is of another class, which the assertion catches before the fields are read.
    const auto image = std::dynamic_pointer_cast<LoadImage>(
        NetMessageWrapper::GetMessage(R"({"type":"LoadImage","message":"{\"meta\":null,\"extra\":1}"})"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->visualMode, VisualMode::Flat);
    EXPECT_EQ(image->stereoMode, StereoMode::Mono);
    EXPECT_FALSE(image->file);
    EXPECT_FALSE(image->meta);
    const auto video = std::dynamic_pointer_cast<PlayVideo>(NetMessageWrapper::GetMessage(
        R"({"type":"PlayVideo","message":"{\"autoPlay\":true,\"stereoMode\":\"TB\"}"})"));
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->autoPlay);
    EXPECT_EQ(video->stereoMode, StereoMode::TB);
    // The text names only the stereo mode, so the visual mode keeps its default. One mode being
    // present must not affect the other.
    EXPECT_EQ(video->visualMode, VisualMode::Flat);
}

TEST(NetMessageWrapperGetMessage, FailsOnAnythingThatIsNotOneOfTheLinkMessages)
{
    // Covers the layers in turn: the envelope, the type name, the inner text, then single values.
    // The id 4294967296 is 2^32 and would turn into 0 if cut to 32 bits. The numbers 1e300 and
    // -3.5e38 are valid doubles but exceed the float range, which ends near 3.4028e38.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        { "not json", "hello" },
        { "not an object", "[1,2]" },
        { "no type", R"({"message":"{}"})" },
        { "the envelope itself", R"({"type":"NetMessageWrapper","message":"{}"})" },
        { "unknown class", R"({"type":"FormatDisk","message":"{}"})" },
        { "namespaced name", R"({"type":"NetMessageSystem.PlayVideo","message":"{}"})" },
        { "inner text not json", R"({"type":"PauseMedia","message":"{pause"})" },
        { "inner text an array", R"({"type":"PauseMedia","message":"[]"})" },
        { "inner object instead of text", R"({"type":"PauseMedia","message":{"pause":true}})" },
        { "wrong kind of value", R"({"type":"PauseMedia","message":"{\"pause\":\"yes\"}"})" },
        { "unknown mode name", R"({"type":"ClearScreen","message":"{\"visualMode\":\"Cube\"}"})" },
        { "mode as a number", R"({"type":"ClearScreen","message":"{\"visualMode\":1}"})" },
        { "stereo mode as a number", R"({"type":"LoadImage","message":"{\"stereoMode\":2}"})" },
        { "id out of range", R"({"type":"RequestConnection","message":"{\"clientId\":4294967296}"})" },
        { "seek beyond a float", R"({"type":"SeekVideo","message":"{\"seek\":1e300}"})" },
        { "scale beyond a float", R"({"type":"ModelTransform","message":"{\"scale\":-3.5e38}"})" },
        { "file not an object", R"({"type":"LoadModel","message":"{\"file\":\"3/m.glb\"}"})" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Every kind of failure must arrive as NetMessageError, including those first noticed by
        // the JSON parser, so a caller needs to catch only one type.
        EXPECT_THROW(NetMessageWrapper::GetMessage(test.text), NetMessageError);
    }
    // The largest floats still read.
    const auto seek = NetMessageWrapper::GetMessage(R"({"type":"SeekAudio","message":"{\"seek\":-3.4e38}"})");
    // -3.4e38 lies just inside the range, so the limit is the float's own and not a rounder,
    // smaller one.
    EXPECT_EQ(std::static_pointer_cast<SeekAudio>(seek)->seek, -3.4e38f);
    EXPECT_THROW(NetMessageWrapper::GetMessageType("hello"), NetMessageError);
    // GetMessageType treats the two failures differently: text that is not JSON throws, but a
    // readable envelope with a type that is no link message gives nullopt. GetMessage throws for
    // both.
    EXPECT_EQ(
        NetMessageWrapper::GetMessageType(R"({"type":"NetMessageWrapper","message":"{}"})"), std::nullopt);
}

TEST(NetMessageFromContentItem, PlayVideoTakesTheStreamOfTheRequestedQuality)
{
    ContentItem item(ContentType::Video);
    // A reference into the item, so the values set through it are what the PlayVideo objects below
    // are built from.
    auto& video = *item.video();
    video.visualMode = VisualMode::Sphere;
    video.stereoMode = StereoMode::TB;
    video.meta = "media-key";
    video.streams.push_back(
        { .quality = VideoQuality::Low, .files = { File("5/low.mp4", 1), File("5/low2.mp4", 2) } });
    // High is the second stream, so picking the first stream without looking at its quality would
    // fail the test.
    video.streams.push_back({ .quality = VideoQuality::High, .files = { File("5/high.mp4", 3) } });

    const PlayVideo high(item, VideoQuality::High, true);
    // Has to hold before the next line reads through the optional.
    ASSERT_TRUE(high.files);
    EXPECT_EQ(*high.files, std::vector<ContentFile> { File("5/high.mp4", 3) });
    EXPECT_EQ(high.playFile, File("5/high.mp4", 3));
    EXPECT_EQ(high.visualMode, VisualMode::Sphere);
    EXPECT_EQ(high.stereoMode, StereoMode::TB);
    EXPECT_EQ(high.meta, "media-key");
    EXPECT_TRUE(high.autoPlay);

    const PlayVideo low(item, VideoQuality::Low, false);
    // The low stream has two files. The one to play is the first of them, while the list keeps
    // both.
    EXPECT_EQ(low.playFile, File("5/low.mp4", 1));
    EXPECT_EQ(low.files->size(), 2u);

    // No stream has this quality, so both file fields stay unset. The modes, the key and autoPlay
    // do not depend on a stream and are still taken over.
    const PlayVideo other(item, static_cast<VideoQuality>(7), true);
    EXPECT_FALSE(other.files);
    EXPECT_FALSE(other.playFile);
    EXPECT_EQ(
        Inner(other), R"({"visualMode":"Sphere","stereoMode":"TB","meta":"media-key","autoPlay":true})");
}

TEST(NetMessageFromContentItem, ImageModelAndAudioTakeTheirFilesAndKeys)
{
    ContentItem picture(ContentType::Image);
    picture.image()->file = File("1/p.jpg", 4);
    picture.image()->meta = "image-key";
    picture.image()->visualMode = VisualMode::Sphere;
    const LoadImage image(picture);
    EXPECT_EQ(image.file, File("1/p.jpg", 4));
    EXPECT_EQ(image.meta, "image-key");
    EXPECT_EQ(image.visualMode, VisualMode::Sphere);

    ContentItem shape(ContentType::Model);
    shape.model()->file = File("2/m.glb", 5);
    const LoadModel model(shape);
    EXPECT_EQ(model.file, File("2/m.glb", 5));
    // The item has no key, and that stays an unset value, so the key is left out of the JSON.
    EXPECT_FALSE(model.meta);

    ContentItem silent(ContentType::Audio);
    const PlayAudio empty(silent);
    // An unset optional does not equal an empty vector, so this demands a list that is present but
    // empty, which is written as "files":[] instead of being left out.
    EXPECT_EQ(empty.files, std::vector<ContentFile> {});
    EXPECT_EQ(empty.playFile, ContentFile {}); // The empty file, not a missing one.
}

TEST(NetMessageProcess, SendsTheChannelOfItsNameWithItsArgument)
{
    testing::TestSubscriber listener;
    std::vector<std::string> heard;
    Events::NetMessages::PauseMedia().Listen(
        listener, [&](bool pause) { heard.push_back(pause ? "pause" : "resume"); });
    Events::NetMessages::CacheSize().Listen(
        listener, [&](int64_t size) { heard.push_back(std::to_string(size)); });
    Events::NetMessages::ServerUrl().Listen(listener, [&](const std::string& url) { heard.push_back(url); });
    // This channel passes the message object itself, while those above pass only the single value
    // that their message carries.
    Events::NetMessages::LoadImage().Listen(listener,
        [&](const std::shared_ptr<LoadImage>& image) { heard.push_back(image->meta.value_or("none")); });
    // The peer is a ClientHandler, which the viewer's MessageClient is not, so the listener must
    // get a null pointer together with the id.
    Events::NetMessages::ConfirmConnection().Listen(listener, [&](const ClientHandlerPtr& peer, int32_t id) {
        heard.push_back((peer ? "peer " : "no peer ") + std::to_string(id));
    });
    for (const char* text : {
             R"({"type":"PauseMedia","message":"{\"pause\":true}"})",
             R"({"type":"CacheSize","message":"{\"size\":123}"})",
             R"({"type":"ServerUrl","message":"{\"url\":\"https://a.example\"}"})",
             R"({"type":"LoadImage","message":"{\"meta\":\"k\"}"})",
             R"({"type":"ConfirmConnection","message":"{\"clientId\":9}"})",
         }) {
        // A viewer-side connection is not a presenter peer: the handshake channels carry none.
        NetMessageWrapper::GetMessage(text)->Process(
            MessageClient::Create(std::make_shared<asio::io_context>()));
    }
    // Compared without a wait: Process has to call the listeners before it returns, and in the
    // order of the texts.
    EXPECT_EQ(heard, (std::vector<std::string> { "pause", "123", "https://a.example", "k", "no peer 9" }));
}

TEST(NetMessageSend, PutsTheMessageAndConnectionOnTheOutgoingChannels)
{
    testing::TestSubscriber listener;
    std::vector<std::string> heard;
    // The listener sees a null connection when Send was given none, and records that as "to
    // accepted".
    Events::NetMessages::Message().Listen(
        listener, [&](const NetMessagePtr& message, const LinkPeerPtr& connection) {
            heard.push_back(std::string(message->TypeName()) + (connection ? " to one" : " to accepted"));
        });
    Events::NetMessages::MessageBroadcast().Listen(listener,
        [&](const NetMessagePtr& message) { heard.push_back(std::string(message->TypeName()) + " to all"); });
    // Without a second argument no single receiver is named. The next call names one, and its
    // connection must come through to the listener.
    NetMessage::Send(std::make_shared<GetCacheSize>());
    NetMessage::Send(
        std::make_shared<ClearCache>(), MessageClient::Create(std::make_shared<asio::io_context>()));
    // Uses the second channel, which carries no connection at all. The exact list below shows that
    // nothing is raised on both channels.
    NetMessage::SendAll(std::make_shared<StopVideo>());
    EXPECT_EQ(heard,
        (std::vector<std::string> { "GetCacheSize to accepted", "ClearCache to one", "StopVideo to all" }));
}

} // namespace
} // namespace podium

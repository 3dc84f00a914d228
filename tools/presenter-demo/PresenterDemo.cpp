/*
 * Drives the app's main scene without a window through a fixed chain of steps, from signing in
 * over downloading and deciphering to playing and usage upload, and prints one result line for
 * each step that runs. RunPresenterDemo makes a Run, whose Execute starts the platform and the
 * engine, works through the steps and then shuts down. A step sends a request or an event and then
 * runs frames itself until a DemoListener in the scene, a callback or the app's own state shows
 * the result. A step fails by throwing, which ends the chain, because later steps use what earlier
 * ones left in the stores, the listener and the link. Stores and globals are read on the main
 * thread, and download news is handed over to it.
 */
#include "PresenterDemo.h"

#include "content/accounts/Billing.h"
#include "content/cache/Cache.h"
#include "content/stores/ContentDB.h"
#include "content/model/ContentItem.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "content/crypto/Cryptor.h"
#include "content/transfer/HttpRequestThreads.h"
#include "content/accounts/Login.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"
#include "content/stores/PlaylistDB.h"
#include "content/accounts/ServerParams.h"
#include "content/accounts/SystemEventDB.h"
#include "content/model/Tag.h"
#include "content/stores/TagDB.h"
#include "content/model/User.h"
#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/core/Engine.h"
#include "engine/core/ExceptionText.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/PlatformServices.h"
#include "engine/render/Texture.h"
#include "foundation/BytesFormatter.h"
#include "foundation/Events.h"
#include "foundation/Globals.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/SmartBehaviour.h"
#include "foundation/ThreadDispatcher.h"
#include "link/ContentViewerServer.h"
#include "link/NetMessageSystem.h"
#include "playback/AndroidNativeTextureLoader.h"
#include "playback/ContentPlayer.h"
#include "playback/SystemEventManager.h"
#include "scene/MainScene.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace podium::demo {

namespace {

using Clock = std::chrono::steady_clock;
using Ext = ContentServerRequestExt;

// A step that cannot go on; its text is the reason printed on the step's line.
class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The app-wide channels the demo follows, heard from inside the scene like any screen would.
class DemoListener : public SmartBehaviour {
public:
    std::string TypeName() const override { return "DemoListener"; }

    // The counters only rise and are not cleared between steps. A step that needs news of its own
    // takes the value before it asks and waits for a higher one; the others wait for a value above
    // zero.
    int contentLoaded { 0 };
    int tagsLoaded { 0 };
    int playlistLoaded { 0 };
    int billingLoaded { 0 };
    int viewerConnected { 0 };
    int viewerDisconnected { 0 };
    // Empty means no answer has come since the last reset, so a viewer that reports a size of 0
    // still counts as having answered.
    std::optional<int64_t> viewerCacheSize;
    int imagesLoaded { 0 };
    // Texts the app would show the user, and lost connections; any one of them fails the waiting step.
    std::vector<std::string> problems;

protected:
    // Each handler only notes what happened and leaves judging it to the step that is waiting. The
    // counters miss whatever is sent before this has run, so the scene must be up before the first
    // request goes out.
    void OnCreate() override
    {
        Events::ContentLoadedFromServer().Listen(*this, [this] { ++contentLoaded; });
        Events::TagsLoaded().Listen(*this, [this] { ++tagsLoaded; });
        Events::PlaylistLoaded().Listen(*this, [this] { ++playlistLoaded; });
        Billing::OnLoaded().Listen(*this, [this] { ++billingLoaded; });
        Events::NetMessages::ViewerConnected().Listen(*this, [this] { ++viewerConnected; });
        Events::NetMessages::ViewerDisconnected().Listen(*this, [this] { ++viewerDisconnected; });
        Events::NetMessages::CacheSize().Listen(*this, [this](int64_t size) { viewerCacheSize = size; });
        Events::Session::ImagesLoaded().Listen(*this, [this] { ++imagesLoaded; });
        // The text is kept whole, line breaks included; they are flattened later, when the failed
        // step is printed.
        Events::Message().Listen(*this, [this](const std::string& text) { problems.push_back(text); });
        Events::NoInternet().Listen(
            *this, [this] { problems.push_back("the content server cannot be reached"); });
        Events::UserTokenFailed().Listen(
            *this, [this] { problems.push_back("the server refused the token"); });
    }
};

// Keeps a reason on one output line, so that every step stays one line for whoever reads the
// output. Each break becomes one space, so a "\r\n" pair gives two.
std::string OneLine(std::string text)
{
    for (char& character : text) {
        if (character == '\n' || character == '\r')
            character = ' ';
    }
    return text;
}

// Cuts off rather than rounds: 999 ms prints as "999 ms", 1999 ms as "1.9 s", and 12345 ms gives
// 123 tenths and so "12.3 s".
std::string Seconds(Clock::duration duration)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    if (milliseconds < 1000)
        return std::to_string(milliseconds) + " ms";
    const auto tenths = milliseconds / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// A file that cannot be opened gives an empty vector and no error, so the caller has to notice the
// failure from the bytes. Binary mode keeps line-end bytes as they are stored.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// One run of the demo on the main thread: it owns the engine, loads the main scene and then steps the
// frames by hand while each step waits, so the server's completions, the downloads' news and the link's
// messages arrive through the dispatcher exactly as in the app.
class Run {
public:
    // Both arguments are kept as references, so they must outlive the Run.
    Run(const DemoOptions& options, const std::function<void(const std::string&)>& print)
        : _options(options)
        , _print(print)
    {
    }

    // Returns 0 when every step passed and 1 otherwise, as an exit code would. The order matters:
    // platform services first, then the start-up hooks and the media back end, then the engine's
    // start, and at the end the scene is emptied before the services stop.
    int Execute()
    {
        const auto started = Clock::now();
        engine::EngineConfig config;
        config.appName = "podium-presenter-demo";
        config.dataDirOverride = _options.dataDir;
        engine::Engine engine(config);
        // Nothing has been loaded at this point, so a failure here returns straight away without
        // Shutdown.
        if (!engine::PlatformServices::Start(config)) {
            _print("FAILED start: the platform services did not start for " + _options.dataDir.string());
            return 1;
        }
        ThreadDispatcher::RegisterStartupHook(engine);
        AndroidNativeTextureLoader::RegisterStartupHook(engine);
        // The player's video and sound decode for real, as in the window app (silently without a device).
        engine::ffmpeg::InstallMediaBackend();
        engine.Start();

        // A failed step comes back as false and not as an exception, so the shutdown below also
        // runs after a failure.
        const bool passed = Steps(engine);
        Shutdown(engine);
        engine::PlatformServices::Stop();
        if (!passed)
            return 1;
        _print("presenter-demo: all " + std::to_string(_stepCount) + " steps passed in "
            + Seconds(Clock::now() - started));
        return 0;
    }

private:
    // The && chain stops at the first step that fails, and the later ones are neither run nor
    // printed. The order is a dependency order: the login sets the user before the loads, the
    // playlists must be there before the download, the picture must be in the cache before it is
    // deciphered, and the link step makes sure of the video entry that the usage step needs.
    bool Steps(engine::Engine& engine)
    {
        return Step("start", [&] { return Start(engine); }) && Step("login", [&] { return LogIn(); })
            && Step("catalogue", [&] { return LoadCatalogue(); }) && Step("tags", [&] { return LoadTags(); })
            && Step("params", [&] { return LoadParams(); }) && Step("billing", [&] { return LoadBilling(); })
            && Step("playlists", [&] { return LoadPlaylists(); })
            && Step("download", [&] { return DownloadPlaylist(); })
            && Step("decrypt", [&] { return DecryptPicture(); })
            && Step("viewer", [&] { return AcceptViewer(); })
            && Step("link", [&] { return SendLinkMessages(); })
            && Step("play", [&] { return PlayEntries(); })
            && Step("usage", [&] { return UploadUsage(); });
    }

    // Runs one step and prints its outcome. The body returns the detail text for the "ok" line or
    // throws to fail; any std::exception counts as a failure, so an unexpected JSON or file system
    // error is reported like a StepFailed.
    bool Step(const std::string& name, const std::function<std::string()>& body)
    {
        // Counted before the body runs, so failed steps are included; the number is printed only
        // when all have passed.
        ++_stepCount;
        const auto started = Clock::now();
        try {
            const std::string detail = body();
            _print("ok " + name + ": " + detail + " (" + Seconds(Clock::now() - started) + ")");
            return true;
        } catch (const std::exception& failure) {
            _print("FAILED " + name + ": " + OneLine(failure.what()));
        }
        return false;
    }

    // Steps frames until `done` holds. Fails when the app reports a problem meanwhile, or after the
    // step time-out with `what` as the reason.
    void Pump(const std::function<bool()>& done, const std::string& what)
    {
        // The limit belongs to this one wait, not to the whole step: a step that pumps twice can
        // take up to twice the time-out.
        const auto deadline = Clock::now() + _options.stepTimeout;
        // The condition is tested before the problems and before the first frame. A result that is
        // already there ends the wait at once, and one that arrives in the same frame as a problem
        // wins over it.
        while (!done()) {
            // The listener is unset until the scene has been built. Problems noted between waits
            // are still in the list here, so they fail the next wait even if they came from
            // something earlier.
            if (_listener && !_listener->problems.empty()) {
                const std::string problem = _listener->problems.front();
                // Only the first problem is named. The rest are dropped with it, since one is
                // enough to fail the step.
                _listener->problems.clear();
                throw StepFailed("the app reported \"" + problem + "\" while waiting for " + what);
            }
            if (Clock::now() > deadline)
                throw StepFailed(
                    "no " + what + " within " + std::to_string(_options.stepTimeout.count()) + " s");
            Frame();
        }
    }

    // Every frame is given the same nominal delta, however long it really took, while the
    // time-outs run on the steady clock. Scene time and waiting time can therefore drift apart.
    void Frame()
    {
        engine::FrameLoop::RunFrame(engine::FrameLoop::NominalDelta);
        // The transfers and the link run on their own threads; a short rest keeps the loop from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // Waits for `seconds` of frames.
    void PumpFor(std::chrono::milliseconds duration)
    {
        // Problems are not looked at here; they stay in the list for the next Pump, or are cleared
        // by the next Command.
        const auto until = Clock::now() + duration;
        while (Clock::now() < until)
            Frame();
    }

    // Holds a finished answer, good or bad. Whether there is an answer at all is told by the
    // optional around it in Command.
    struct Reply {
        bool success { false };
        std::string status;
        std::string data;
    };

    // Posts a command and waits for its own completion.
    Reply Command(const ContentServer::RequestPtr& request, const std::string& what)
    {
        // The callback shares ownership of the slot. If the wait below times out and throws, a
        // late answer still writes into live memory and not into a stack frame that is gone.
        auto reply = std::make_shared<std::optional<Reply>>();
        Ext::OnComplete(request, [reply](bool success, const std::string& status, const std::string& data) {
            *reply = Reply { success, status, data };
        });
        // Unlike Pump, this loop does not stop at reported problems: the caller gets the server's
        // status and decides for itself, which the login check needs, as one of its refusals only
        // means "ask again".
        const auto deadline = Clock::now() + _options.stepTimeout;
        while (!*reply) {
            if (Clock::now() > deadline)
                throw StepFailed("no answer to " + what + " within "
                    + std::to_string(_options.stepTimeout.count()) + " s");
            Frame();
        }
        // A failed command's message box text is the same reason as its status; it is not a second problem.
        _listener->problems.clear();
        // The first star reaches the optional, the second the Reply in it; the loop has made sure
        // it is filled.
        return **reply;
    }

    // Sets the server address and the master key before the scene is built, so components that
    // read them on start find them in place. Without a key file the key is left as it is, and the
    // decrypt step checks later whether there is one.
    std::string Start(engine::Engine& engine)
    {
        Settings::setServerUrl(_options.serverUrl);
        if (_options.masterKeyFile) {
            std::ifstream file(*_options.masterKeyFile);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // The stream is in a failed state here when the file could not be opened. A file that
            // opens but is empty passes this test and is turned down by the key check that
            // follows.
            if (!file && text.empty())
                throw StepFailed("cannot read the master key file " + _options.masterKeyFile->string());
            if (!Cryptor::SetMasterKeyText(text))
                throw StepFailed("the master key file " + _options.masterKeyFile->string()
                    + " holds neither 64 hex digits nor the Base64 of 32 bytes");
        }
        MainScene::LinkSettings link;
        link.port = _options.linkPort;
        link.announcePort = _options.announcePort;
        link.announce = _options.announce;
        link.bindAddress = _options.linkBindAddress;
        // The listener is added after the main scene is built and lives in the same scene, so it
        // goes away with it when Shutdown loads an empty one.
        engine.LoadSceneNow([this, link](engine::Scene& scene) {
            MainScene::Build(scene, link);
            _listener = engine::Ref<DemoListener>(
                scene.CreateObject("Presenter Demo").AddComponent<DemoListener>());
        });
        // One frame starts the scene's components (their subscriptions among them).
        Frame();
        // Checked only after the frame above. A port of 0 means the server is not listening,
        // whatever port was asked for.
        auto server = ContentViewerServer::Instance;
        if (!server || server->listeningPort() == 0)
            throw StepFailed(
                "the presenter's link could not listen on port " + std::to_string(_options.linkPort));
        // Taken from the server and not from the options, since with a requested port of 0 the
        // real number is known only once it listens.
        _linkPort = server->listeningPort();
        // The tests read this line to point their viewer at an ephemeral port.
        _print("link: listening on port " + std::to_string(_linkPort));
        return "main scene loaded, data in " + Cache::dataPath() + ", server " + Settings::serverUrl();
    }

    // Signs in through a confirmed phone call: the first request gives a check id, the second is
    // repeated with that id until it returns a code, and the third trades phone and code for the
    // account. The account then becomes the global user, is saved and is announced to the app.
    std::string LogIn()
    {
        const std::string& phone = _options.phone;
        Reply call = Command(ContentServer::LoginCallAdd(phone), "login-call-add");
        if (!call.success)
            throw StepFailed("login-call-add refused [" + call.status + "] " + call.data);
        // With exceptions switched off, text that is not JSON gives a discarded value. That is no
        // object, so the test below catches broken text and missing fields alike.
        const Json callData = Json::parse(call.data, nullptr, false);
        if (!callData.is_object() || !callData.contains("check_id") || !callData["check_id"].is_string())
            throw StepFailed("login-call-add gave no check id");
        const std::string checkId = callData["check_id"];
        // Used only in the printed texts, so a missing number becomes "?" and does not fail the
        // login.
        const std::string callPhone = callData.value("call_phone", std::string("?"));

        // The server confirms the simulated call after its own delay; ask again until it has.
        std::optional<int32_t> code;
        // This limit covers all the repeated checks together, while each Command inside the loop
        // also has its own. It is tested only after an answer, so the total wait can run past it
        // by one request.
        const auto deadline = Clock::now() + _options.stepTimeout;
        while (!code) {
            Reply check = Command(ContentServer::LoginCallCheck(checkId, phone), "login-call-check");
            if (check.success) {
                try {
                    // Text that does not start with a number, or a number too large for an int,
                    // makes stoi throw, which is turned into a step failure with a clearer reason.
                    code = std::stoi(check.data);
                } catch (const std::exception&) {
                    throw StepFailed("login-call-check confirmed the call but gave no code");
                }
                break;
            }
            // This status alone keeps the loop going; any other refusal is final and ends the step
            // at once.
            if (check.status != ApiStatus::PHONE_NOT_CONFIRMED)
                throw StepFailed("login-call-check refused [" + check.status + "] " + check.data);
            if (Clock::now() > deadline)
                throw StepFailed("the call to " + callPhone + " was not confirmed in time");
            // Frames keep running during the half second between two checks, so the app goes on
            // working while it waits.
            PumpFor(std::chrono::milliseconds(500));
        }

        Reply login = Command(ContentServer::Login(Login(phone, *code, std::nullopt, std::nullopt)), "login");
        if (!login.success)
            throw StepFailed("login refused [" + login.status + "] " + login.data);
        std::shared_ptr<User> user;
        try {
            user = User::Deserialize(login.data);
        } catch (const std::exception& error) {
            throw StepFailed(std::string("the account does not read [") + error.what() + "]");
        }
        // Success from the server is not enough: an account still marked as new, or one without a
        // token, ends the step here.
        if (!user || user->isNew() || !user->token || user->token->empty())
            throw StepFailed("the login gave no account with a token");
        // Set before the event is sent, so that whoever hears LogIn already finds the user in
        // place.
        Globals::user = user;
        // A failed save does not fail the step. It only changes the printed detail, as the user in
        // memory is enough for the rest of the run.
        const bool stored = user->StorageSave();
        Events::LogIn().Send(user);
        return "signed in as " + user->name.value_or("?") + " (id " + std::to_string(user->id) + ", " + phone
            + ") after the simulated call to " + callPhone
            + (stored ? "; account stored encrypted"
                      : "; the account is NOT stored: the encrypted store has no key");
    }

    std::string LoadCatalogue()
    {
        // Only starts the request. The answer is handled while Pump runs frames, and the
        // listener's counter tells when the store has been filled.
        ContentDB::LoadFromServer();
        Pump([this] { return _listener->contentLoaded > 0; }, "catalogue (get-content)");
        if (ContentDB::items().empty())
            throw StepFailed("the catalogue is empty");
        return std::to_string(ContentDB::items().size()) + " content items";
    }

    std::string LoadTags()
    {
        TagDB::LoadFromServer();
        Pump([this] { return _listener->tagsLoaded > 0; }, "tags (get-tags)");
        std::string names;
        // The separator is put in front of every name but the first, so two tags read "a, b" and
        // no tags give an empty pair of brackets.
        for (const auto& tag : TagDB::GetSortedContent())
            names += (names.empty() ? "" : ", ") + tag->text();
        return std::to_string(TagDB::items().size()) + " tags (" + names + ")";
    }

    std::string LoadParams()
    {
        ServerParams::LoadFromServer();
        // Waits on the stored thresholds themselves and not on an event, so an answer that brings
        // no thresholds ends in a time-out.
        Pump([] { return !ServerParams::contentFreeThresholds().empty(); }, "parameters (get-params)");
        return "free play time " + std::to_string(ServerParams::GetContentFreeThreshold(ContentType::Video))
            + " s for video, " + std::to_string(ServerParams::GetContentFreeThreshold(ContentType::Image))
            + " s for images";
    }

    std::string LoadBilling()
    {
        Billing::LoadFromServer();
        Pump([this] { return _listener->billingLoaded > 0; }, "billing data (get-billing-data)");
        return "balance " + Billing::balanceString() + ", " + std::to_string(Billing::prices().size())
            + " prices";
    }

    std::string LoadPlaylists()
    {
        // The two loads share one event, so they run one after the other and are told apart by
        // count. With 0 before, the playlists bring it to 1 and the previews are awaited as 2.
        const int before = _listener->playlistLoaded;
        PlaylistDB::LoadFromServer();
        Pump([&] { return _listener->playlistLoaded > before; }, "playlists (get-playlists)");
        PlaylistDB::LoadPreviewFromServer();
        Pump([&] { return _listener->playlistLoaded > before + 1; }, "previews (get-playlists-preview)");
        // The download, decrypt, link, play and usage steps take the first playlist without
        // checking again, so an empty list has to stop the run here.
        if (PlaylistDB::items().empty())
            throw StepFailed("the account has no playlist");
        const auto& first = PlaylistDB::items().front();
        return std::to_string(PlaylistDB::items().size()) + " playlist(s), the first \"" + first->name.text()
            + "\" with " + std::to_string(first->content.size()) + " entries; "
            + std::to_string(PlaylistDB::previewItems().size()) + " previews";
    }

    // Fetches the first playlist's files into the cache and prints each new tenth as it is
    // reached. Success is checked twice: by the job's own result and by looking for the files in
    // the cache.
    std::string DownloadPlaylist()
    {
        const auto playlist = PlaylistDB::items().front();
        const auto files = PlaylistDB::GetUniqueContentFiles(playlist, VideoQuality::COUNT);
        const int64_t total = PlaylistDB::CalculateContentSizeToDownload(playlist);
        _print("download: " + std::to_string(files.size()) + " files, " + BytesFormatter::SizeSuffix(total)
            + " to fetch into " + Cache::contentPath());

        // The job reports on the download threads; its news comes back through the dispatcher.
        struct Progress {
            // Only the main thread touches these fields, because both callbacks pass their news
            // through the dispatcher, so no lock is needed.
            int64_t total { 0 };
            int64_t done { 0 };
            std::optional<bool> success;
        };
        // Shared with the callbacks, so news that arrives after a time-out or a reported problem
        // has ended this method still has somewhere valid to go.
        auto progress = std::make_shared<Progress>();
        // Starts below zero so that the first news prints a 0% line as well.
        int printedDecile = -1;
        PlaylistDB::DownloadContent(
            playlist,
            [progress](int64_t size, int64_t done, const DownloadUserValue&) {
                ThreadDispatcher::RunOnMainThread(
                    [progress, size, done] {
                        progress->total = size;
                        // Keeps the highest value seen, so reports that arrive out of order cannot
                        // make the progress go backwards.
                        progress->done = std::max(progress->done, done);
                    },
                    /*addIfAppPaused=*/true);
            },
            [progress](bool success, const DownloadUserValue&) {
                ThreadDispatcher::RunOnMainThread(
                    [progress, success] { progress->success = success; }, /*addIfAppPaused=*/true);
            },
            this, DownloadUserValue(playlist->id));
        Pump(
            [&] {
                // The total is zero until the first news arrives, and dividing by it has to be
                // avoided.
                if (progress->total > 0) {
                    // Whole tenths, cut off: 37 of 100 bytes gives 3 and prints 30%. A jump from 3
                    // to 7 prints 70% alone, and 100% appears only when every byte is in.
                    const int decile = static_cast<int>(progress->done * 10 / progress->total);
                    if (decile > printedDecile) {
                        printedDecile = decile;
                        _print("download: " + std::to_string(decile * 10) + "% ("
                            + BytesFormatter::SizeSuffix(progress->done) + " of "
                            + BytesFormatter::SizeSuffix(progress->total) + ")");
                    }
                }
                return progress->success.has_value();
            },
            "end of the playlist's download");
        if (!*progress->success)
            throw StepFailed("the playlist's download failed (the log names the file)");
        if (!PlaylistDB::IsContentDownloaded(playlist, false))
            throw StepFailed("the download reported success but files are missing from the cache");
        if (printedDecile < 10) {
            // The end can overtake the last progress news, which come from another thread.
            const int64_t fetched = progress->total > 0 ? progress->total : total;
            _print("download: 100% (" + BytesFormatter::SizeSuffix(fetched) + " of "
                + BytesFormatter::SizeSuffix(fetched) + ")");
        }
        return "every file of \"" + playlist->name.text() + "\" is in the cache ("
            + BytesFormatter::SizeSuffix(ContentDB::GetFilesSize(files)) + ")";
    }

    // Proves that the key fits the server's content: it deciphers one picture from the cache in
    // memory and decodes the result. Deciphering with a wrong key still yields bytes, so the
    // decoding is the real test.
    std::string DecryptPicture()
    {
        if (!Cryptor::HasMasterKey())
            throw StepFailed(std::string("no content master key: set ") + Cryptor::MasterKeyFileVariable
                + " or pass --master-key-file");
        std::shared_ptr<ContentItem> picture;
        // Takes the first entry whose picture carries non-empty meta text, since a picture without
        // it was not enciphered.
        for (const auto& entry : PlaylistDB::items().front()->content) {
            auto visual = entry->visual();
            if (visual && visual->image() && visual->image()->meta && !visual->image()->meta->empty()) {
                picture = visual;
                break;
            }
        }
        if (!picture)
            throw StepFailed("the first playlist has no enciphered picture");
        const auto& image = *picture->image();
        const std::string path = Cache::ContentFilePath(image.file.uri);
        const auto plain = Cryptor::DecryptImage(path, *image.meta);
        if (!plain)
            throw StepFailed(
                "the picture " + image.file.uri.value_or("") + " could not be read for deciphering");
        engine::Texture texture;
        if (!texture.Decode(*plain))
            throw StepFailed("the deciphered picture " + image.file.uri.value_or("")
                + " does not decode: the master key does not match the server's");
        engine::Texture stored;
        // Tries the file as it lies in the cache, for information only. It does not affect the
        // result, and an unreadable file counts as one that does not decode.
        const bool storedDecodes = stored.Decode(ReadBytes(path));
        return image.file.uri.value_or("") + " deciphered to a " + std::to_string(texture.width()) + "x"
            + std::to_string(texture.height()) + " picture"
            + (storedDecodes ? "" : " (the file as stored does not decode)");
    }

    std::string AcceptViewer()
    {
        auto server = ContentViewerServer::Instance;
        const int32_t viewerId = _options.viewerId;
        // The condition does the work itself: ConnectViewer is called again before every frame
        // until it succeeds, so the viewer may turn up at any time within the limit. A missing
        // server ends in the same time-out.
        Pump([&] { return server && server->ConnectViewer(viewerId); },
            "viewer with id " + std::to_string(viewerId) + " on link port " + std::to_string(_linkPort));
        Pump([this] { return _listener->viewerConnected > 0; },
            "confirmation from viewer " + std::to_string(viewerId));
        return "viewer " + std::to_string(viewerId) + " accepted and confirmed ("
            + std::to_string(server->clientCount()) + " peer(s) connected)";
    }

    // Finds the first entry with a usable video and returns it with its visual, or two null
    // pointers. The link and the usage step both use it and so work on the same entry.
    std::pair<std::shared_ptr<PlaylistContentItem>, std::shared_ptr<ContentItem>> VideoEntry() const
    {
        for (const auto& entry : PlaylistDB::items().front()->content) {
            auto visual = entry->visual();
            if (visual && visual->type == ContentType::Video && visual->video())
                return { entry, visual };
        }
        return { nullptr, nullptr };
    }

    std::string SendLinkMessages()
    {
        auto [entry, video] = VideoEntry();
        if (!video)
            throw StepFailed("the first playlist has no video entry to play");
        using namespace NetMessageSystem;
        // What the player sends for a video entry: clear what was shown, then play. The viewer is
        // always told the item's last stream, with autoplay.
        NetMessage::Send(std::make_shared<ClearScreen>(video->visualMode()));
        NetMessage::Send(std::make_shared<PlayVideo>(*video, VideoQuality::High, true));
        // The link keeps the order of one connection: the viewer's answer proves both arrived first.
        _listener->viewerCacheSize.reset();
        NetMessage::Send(std::make_shared<GetCacheSize>());
        Pump([this] { return _listener->viewerCacheSize.has_value(); }, "viewer's answer to GetCacheSize");
        if (_listener->viewerDisconnected > 0)
            throw StepFailed("the viewer disconnected");
        return "ClearScreen and PlayVideo (\"" + video->name.text()
            + "\") sent; the viewer answered GetCacheSize with "
            + BytesFormatter::SizeSuffix(*_listener->viewerCacheSize);
    }

    // Plays the first playlist's pictures, video, sound and slideshow through the content player, as
    // the session screen's taps would, and waits for each to show.
    std::string PlayEntries()
    {
        const auto player = ContentPlayer::instance();
        if (!player)
            throw StepFailed("the main scene has no ContentPlayer");
        const auto playlist = PlaylistDB::items().front();
        Events::Session::LoadPlaylist().Send(playlist);
        // The player must be done with loading the playlist first, so that the cover's picture is
        // not counted as the first entry's.
        Pump([&] { return !ContentPlayer::isBusy(); }, "the playlist's cover");
        std::vector<std::string> shown;
        for (const auto& entry : playlist->content) {
            const auto visual = entry->visual();
            if (!visual)
                continue;
            const ContentType type = visual->type;
            // Other kinds of content are passed over without failing the step; it fails only if
            // nothing at all could be shown.
            if (type != ContentType::Image && type != ContentType::Video && type != ContentType::Slideshow)
                continue;
            // Noted before the event goes out, so a picture that is ready while the event is still
            // being handled also counts.
            const int imagesBefore = _listener->imagesLoaded;
            Events::Session::PlayContent().Send(entry);
            const std::string what = "\"" + visual->name.text() + "\" on the " + visual->TextType();
            // Waits for either outcome, the player's controls or its error sign, so a video that
            // cannot play fails at once and not after the full time-out.
            if (type == ContentType::Video)
                Pump([&] { return player->goPlayerUi->activeSelf() || player->goVideoError->activeSelf(); },
                    "the first frame of " + what);
            else
                Pump([&] { return _listener->imagesLoaded > imagesBefore; }, "the picture of " + what);
            if (player->goVideoError->activeSelf())
                throw StepFailed("the player could not show " + what);
            std::string line = visual->name.text() + " (" + EnumText(type) + ", "
                + (visual->visualMode() == VisualMode::Flat ? "flat" : "360°");
            if (entry->audio())
                line += ", with sound";
            shown.push_back(line + ")");
            // Leaves each entry on for a moment before the next one replaces it.
            PumpFor(std::chrono::milliseconds(300));
        }
        Events::Session::StopPlaylist().Send();
        if (shown.empty())
            throw StepFailed("the first playlist has nothing the player can show");
        std::string joined;
        for (const auto& line : shown)
            joined += (joined.empty() ? "" : ", ") + line;
        return std::to_string(shown.size()) + " entries shown by the content player: " + joined;
    }

    // A value without a name prints as "?", which keeps the line readable without failing the
    // step.
    static std::string EnumText(ContentType type)
    {
        const auto name = EnumName(type);
        return name ? std::string(*name) : "?";
    }

    // Plays one video for a moment and checks that both its start and its stop reach the server
    // and that nothing is charged. It relies on the link step having found a video entry, so the
    // pair is used without a test for null.
    std::string UploadUsage()
    {
        auto [entry, video] = VideoEntry();
        auto* manager = engine::FindFirst<SystemEventManager>();
        if (!manager)
            throw StepFailed("the main scene has no SystemEventManager");
        // Only printed at the end; the waits below need the whole queue to drain, older events
        // included.
        const size_t queuedBefore = SystemEventDB::count();
        // The session screen's send: the usage accounting reserves the cost, records the play and uploads.
        Events::Session::PlayContent().Send(entry);
        const auto* play = manager->playContentData(0);
        if (!play)
            throw StepFailed("the play was not recorded (its cost of "
                + Billing::GetPriceString(Billing::GetContentCost(*entry), true) + " is beyond the balance "
                + Billing::balanceString() + ")");
        // Cost, reservation and balance are copied before any frame runs, and the record is not
        // read again, since the stop may end it.
        const std::string cost = Billing::GetPriceString(play->cost(), true);
        const std::optional<std::string> reservation = play->billingId;
        const std::string balanceBefore = Billing::balanceString();
        // Both halves are needed: an empty queue alone could still have a request under way, and
        // an idle sender could still have events waiting.
        Pump([&] { return !manager->isSending() && SystemEventDB::count() == 0; },
            "acceptance of the play event (add-events)");
        Events::Session::ContentClosed().Send();
        Pump([&] { return !manager->isSending() && SystemEventDB::count() == 0; },
            "acceptance of the stop event (add-events)");
        // Stopped before its free time ran out: nothing is charged and the reservation is gone.
        if (reservation && Billing::HasLockedCost(*reservation))
            throw StepFailed("the entry's reservation is still held after its stop");
        // Compares the balance as it is displayed, with the text taken just after the play was
        // recorded.
        if (Billing::balanceString() != balanceBefore)
            throw StepFailed("the balance changed from " + balanceBefore + " to " + Billing::balanceString()
                + " for a play shorter than its free time");
        return "play and stop events of \"" + video->name.text() + "\" uploaded with add-events; its cost of "
            + cost + " was reserved and released at the stop, before the free "
            + std::to_string(ServerParams::GetContentFreeThreshold(ContentType::Video))
            + " s of play ran out (" + std::to_string(queuedBefore)
            + " event(s) were queued before; the queue is empty)";
    }

    // Also runs after a failed step, so it makes no assumption about how far the run got.
    void Shutdown(engine::Engine& engine)
    {
        // Ending the scene aborts every pending server request; the transfer threads then finish.
        engine.LoadSceneNow([](engine::Scene&) {});
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // Frames keep running so that the ending transfers can still deliver their news. After
        // five seconds the shutdown goes on even if some are still busy.
        while (HttpRequestThreads::RunningCount() > 0 && Clock::now() < deadline)
            Frame();
        Globals::user.reset();
    }

    const DemoOptions& _options;
    const std::function<void(const std::string&)>& _print;
    // Empty until Start has built the scene; Pump tests for that, while Command and the later
    // steps count on it being set.
    engine::Ref<DemoListener> _listener;
    int32_t _linkPort { 0 };
    int _stepCount { 0 };
};

} // namespace

// Step already turns standard exceptions into failed steps, so the handler here is for what is
// thrown around the steps, in start-up or shutdown, and for exceptions of other types. Either way
// the caller gets a printed line and the code 1.
int RunPresenterDemo(const DemoOptions& options, const std::function<void(const std::string&)>& print)
{
    try {
        return Run(options, print).Execute();
    } catch (...) {
        print("FAILED presenter-demo: " + engine::ExceptionText());
    }
    return 1;
}

} // namespace podium::demo

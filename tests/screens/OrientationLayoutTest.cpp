// Every screen of the main scene laid out in a portrait and in a landscape window: each visible control
// and label lies inside the window, the two-column screens put their columns side by side when the
// window is wide, and turning the window at run time lays the open screen out again (and back).

#include "MainSceneFixture.h"

#include "content/model/ContentItem.h"
#include "engine/backend/ttf/TtfFontMetrics.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "playback/ContentPlayer.h"
#include "scene/ControlsReport.h"
#include "screens/ContentImageUi.h"
#include "screens/ContentViewerDialog.h"
#include "screens/ContentViewerDownloadDialog.h"
#include "screens/LoginDialog.h"
#include "screens/NumKeyboard.h"
#include "screens/PlaylistContentPreviewDialog.h"
#include "screens/PlaylistDialog.h"
#include "screens/QuizDialog.h"
#include "screens/SessionDialog.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiEvents.h"
#include "toolkit/UiToggle.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <sstream>

namespace podium::testing {
namespace {

struct WindowSize {
    int32_t width;
    int32_t height;
    const char* name;
};

constexpr WindowSize Portrait { 540, 960, "portrait 540x960" };
constexpr WindowSize Landscape { 960, 540, "landscape 960x540" };
// Wider than 16:9: a screen tuned to 16:9 alone runs out of height here.
constexpr WindowSize Wide { 1280, 540, "landscape 1280x540" };

// A control or label from the controls report, in window pixels from the top-left.
struct Seen {
    std::string what;
    float x, y, w, h;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
};

engine::RectTransform& RectOf(engine::SceneObject& object)
{
    return static_cast<engine::RectTransform&>(object.transform());
}

engine::RectTransform& RectOf(engine::Transform& transform)
{
    return static_cast<engine::RectTransform&>(transform);
}

class OrientationLayoutTest : public ScreensTest {
protected:
    void Resize(const WindowSize& size)
    {
        app->SetScreenSize(size.width, size.height);
        Settle();
    }

    // Lets panel animations and layout passes finish.
    void Settle() { app->RunFrames(30); }

    std::vector<Seen> Report()
    {
        const auto report = nlohmann::json::parse(ControlsReport::Describe());
        std::vector<Seen> seen;
        for (const auto& control : report["controls"]) {
            const std::string id = control["id"].get<std::string>();
            seen.push_back({ (id.empty() ? std::string() : id + " ") + control["path"].get<std::string>(),
                control["x"].get<float>(), control["y"].get<float>(), control["w"].get<float>(),
                control["h"].get<float>() });
        }
        for (const auto& text : report["texts"])
            seen.push_back({ "text \"" + text["text"].get<std::string>() + "\" " + text["path"].get<std::string>(),
                text["x"].get<float>(), text["y"].get<float>(), text["w"].get<float>(), text["h"].get<float>() });
        return seen;
    }

    const Seen* FindSeen(const std::vector<Seen>& seen, const std::string& ending)
    {
        for (const Seen& entry : seen)
            if (entry.what.size() >= ending.size()
                && entry.what.compare(entry.what.size() - ending.size(), ending.size(), ending) == 0)
                return &entry;
        return nullptr;
    }

    // What lies (partly) outside the window; one line each.
    std::string Outside(const WindowSize& size)
    {
        std::ostringstream out;
        const std::vector<Seen> seen = Report();
        EXPECT_FALSE(seen.empty()) << "nothing on screen";
        for (const Seen& entry : seen) {
            constexpr float Slack = 1.0f;
            if (entry.x < -Slack || entry.y < -Slack || entry.right() > size.width + Slack
                || entry.bottom() > size.height + Slack)
                out << "  " << entry.what << " at " << entry.x << "," << entry.y << " " << entry.w << "x" << entry.h
                    << "\n";
        }
        return out.str();
    }

    // Signed in as a server login leaves it: the login panels hidden, the playlists loaded and shown,
    // free rotation.
    void SignIn()
    {
        SignInAndLoad();
        LoginDialog& login = Find<LoginDialog>();
        login.canvasLogin->Hide();
        login.canvasPhone->Hide();
        Events::LogIn().Send(Globals::user);
        engine::Screen::setOrientation(engine::ScreenOrientation::Auto);
        ASSERT_TRUE(Pump([&] { return !PlaylistDB::items().empty(); }));
        Settle();
    }

    void Click(const std::string& buttonId)
    {
        for (UiButton* button : engine::FindAll<UiButton>())
            if (button->buttonId == buttonId && button->IsActiveAndEnabled()) {
                button->Click();
                Settle();
                return;
            }
        ADD_FAILURE() << "no button " << buttonId;
    }

    void OpenSession()
    {
        Events::Session::LoadPlaylist().Send(DemoPlaylist());
        ASSERT_TRUE(Pump([&] { return !Find<SessionDialog>().rows().empty(); }));
        Settle();
    }

    void OpenPreview()
    {
        PlaylistDB::LoadPreviewFromServer();
        ASSERT_TRUE(Pump([&] { return !PlaylistDB::previewItems().empty(); }));
        Events::Session::LoadPlaylistPreview().Send(PlaylistDB::previewItems().back());
        ASSERT_TRUE(Pump([&] { return !Find<PlaylistContentPreviewDialog>().rows().empty(); }));
        Settle();
    }

    void OpenQuiz()
    {
        OpenSession();
        const ContentItemPtr quiz = ContentDB::FindItem(10);
        ASSERT_TRUE(quiz && quiz->quiz());
        Events::Quiz::Play().Send(DemoPlaylist(), quiz);
        Settle();
    }
};

// Opens each screen after sign-in, in both window shapes, and checks that nothing is drawn outside.
TEST_F(OrientationLayoutTest, EveryScreenAfterSignInStaysInsideTheWindowInBothOrientations)
{
    SignIn();
    struct Case {
        const char* screen;
        std::function<void()> open;
        std::function<void()> close;
    };
    const std::vector<Case> cases {
        { "playlists", [] {}, [] {} },
        { "tags", [&] { Click("SHOW_TAGS"); },
            [&] {
                Find<PlaylistDialog>().canvasTags->Hide();
                Settle();
            } },
        { "preview", [&] { OpenPreview(); }, [&] { Click("CLOSE_CONTENT_PREVIEW"); } },
        { "settings", [&] { Click("SETTINGS"); }, [&] { Click("SETTINGS_BACK"); } },
        { "viewer connection",
            [&] {
                Find<ContentViewerDialog>().canvasDialog->Show();
                Settle();
            },
            [&] {
                Find<ContentViewerDialog>().canvasDialog->Hide();
                Settle();
            } },
        { "message box",
            [&] {
                Message::Question("Удалить скачанные файлы плейлиста?", "Удалить", [](bool) {});
                Settle();
            },
            [&] { Click("MESSAGE_NO"); } },
        { "session", [&] { OpenSession(); }, [] {} },
        { "viewer download",
            [&] {
                Events::NetMessages::ViewerConnected().Send();
                Settle();
                Click("VR_VIEWER_DOWNLOAD");
            },
            [&] { Click("VR_VIEWER_DOWNLOAD_CLOSE"); } },
        { "quiz", [&] { OpenQuiz(); }, [] {} },
    };
    for (const Case& screen : cases) {
        Resize(Portrait);
        screen.open();
        for (const WindowSize& size : { Portrait, Landscape, Wide, Portrait }) {
            Resize(size);
            EXPECT_EQ(Outside(size), "") << screen.screen << " in " << size.name << " draws outside the window";
        }
        screen.close();
    }
}

TEST_F(OrientationLayoutTest, TheSessionPutsTheMediaBesideTheEntriesWhenWideAndBackAboveThemWhenTall)
{
    SignIn();
    OpenSession();
    auto media = [&] { return Find<SessionDialog>().rectMedia->WorldBoundingRect(); };
    // The entries' viewport: the part of the list on screen.
    auto entries = [&] { return RectOf(*Find<SessionDialog>().transParent->parent()).WorldBoundingRect(); };

    Resize(Portrait);
    const engine::Rect tallMedia = media();
    EXPECT_GE(tallMedia.y, entries().yMax() - 1.0f) << "the media is above the entries";
    EXPECT_EQ(Outside(Portrait), "");

    Resize(Landscape);
    EXPECT_LE(media().xMax(), entries().x + 1.0f) << "the media is left of the entries";
    EXPECT_GT(media().height, entries().height * 0.6f);
    EXPECT_EQ(Outside(Landscape), "");

    Resize(Portrait);
    const engine::Rect again = media();
    EXPECT_NEAR(again.x, tallMedia.x, 0.5f);
    EXPECT_NEAR(again.y, tallMedia.y, 0.5f);
    EXPECT_NEAR(again.width, tallMedia.width, 0.5f);
    EXPECT_NEAR(again.height, tallMedia.height, 0.5f);
}

// The player's controls over the media fit their captions on one line in the desktop's own font: a word
// broken in two reads as two, and the second line is cut by the button's edge.
TEST_F(OrientationLayoutTest, ThePlayersControlsFitTheirCaptionsOnOneLine)
{
    const engine::TtfFontMetrics font;
    ASSERT_TRUE(font.usable()) << "the desktop's font is not installed (scripts/setup)";
    SignIn();
    OpenSession();
    ContentPlayer& player = Find<ContentPlayer>();
    for (const engine::SceneObject* control : { &player.buttonPause->sceneObject(),
             &player.buttonUnpause->sceneObject(), &player.toggleAutoNext->sceneObject() }) {
        const engine::Text* caption = control->FindInChildren<engine::Text>(engine::Inactive::Include);
        ASSERT_NE(caption, nullptr) << control->name();
        const float width
            = font.MeasureLine(caption->text(), engine::FontFace { engine::DefaultFontFamily, caption->fontSize() });
        const auto& rect = static_cast<const engine::RectTransform&>(caption->sceneObject().transform());
        EXPECT_LE(width, rect.size().x)
            << "\"" << caption->text() << "\" on " << control->name();
    }
}

engine::Transform& AreaNamed(engine::SceneObject& parent, const std::string& name)
{
    for (int32_t index = 0; index < parent.transform().childCount(); ++index)
        if (engine::Transform& child = parent.transform().GetChild(index); child.sceneObject().name() == name)
            return child;
    throw std::runtime_error("no " + name + " under " + parent.name());
}

// The quiz's pages cover the session's entries beside the media in any wide window, from the media's edge
// to the window's, and its question picture keeps to the media's width.
TEST_F(OrientationLayoutTest, TheQuizPagesStandRightOfTheMediaInAnyWideWindow)
{
    SignIn();
    OpenQuiz();
    QuizDialog& quiz = Find<QuizDialog>();
    ASSERT_TRUE(quiz.goQuiz->activeInHierarchy());
    for (const WindowSize& size : { Landscape, Wide }) {
        Resize(size);
        const engine::Rect media = Find<SessionDialog>().rectMedia->WorldBoundingRect();
        const engine::Rect page = RectOf(*quiz.goQuiz).WorldBoundingRect();
        // Where the question's own icon goes when it has no picture.
        const engine::Rect icon = RectOf(AreaNamed(*quiz.goRoot, "Icon Area Landscape")).WorldBoundingRect();
        EXPECT_NEAR(page.x, media.xMax(), 1.0f) << "the page starts at the media's edge in " << size.name;
        EXPECT_NEAR(page.xMax(), size.width, 1.0f) << size.name;
        EXPECT_NEAR(icon.x, media.x, 1.0f) << size.name;
        EXPECT_NEAR(icon.xMax(), media.xMax(), 1.0f) << "the question's picture keeps to the media in " << size.name;
        EXPECT_EQ(Outside(size), "") << "the quiz in " << size.name << " draws outside the window";
    }
}

TEST_F(OrientationLayoutTest, ThePreviewPutsItsHeaderBesideTheEntriesWhenWide)
{
    SignIn();
    OpenPreview();
    auto& dialog = Find<PlaylistContentPreviewDialog>();
    auto cover = [&] { return RectOf(dialog.playlistThumbnail->sceneObject()).WorldBoundingRect(); };
    auto rows = [&] { return RectOf(*dialog.transParent->parent()).WorldBoundingRect(); };

    // The cover, as wide as the screen's smaller side, fits across a tall window.
    for (const WindowSize& size : { Portrait, Landscape }) {
        Resize(size);
        EXPECT_GE(cover().x, -1.0f) << size.name;
        EXPECT_LE(cover().xMax(), size.width + 1.0f) << size.name;
    }
    Resize(Portrait);
    EXPECT_GE(cover().y, rows().yMax() - 1.0f) << "the cover is above the entries";
    Resize(Landscape);
    EXPECT_LE(cover().xMax(), rows().x + 1.0f) << "the cover is left of the entries";
    EXPECT_GT(rows().width, Landscape.width * 0.35f) << "the entries keep a readable width";
    EXPECT_LT(cover().width, Landscape.width * 0.65f);
    EXPECT_EQ(Outside(Landscape), "");
    Resize(Portrait);
    EXPECT_GE(cover().y, rows().yMax() - 1.0f);
}

// The smallest label drawn under `root` in the last frame: its font size in window pixels as drawn.
struct SmallestText {
    std::string text;
    float pixels { std::numeric_limits<float>::max() };
};

SmallestText SmallestTextUnder(const engine::SceneObject& root)
{
    SmallestText smallest;
    for (const engine::UiDrawItem& item : engine::Ui::drawList()) {
        const auto* text = dynamic_cast<const engine::Text*>(item.graphic.get());
        const engine::SceneObject* object = item.object.get();
        if (!text || !object || item.alpha < 0.05f || text->text().empty())
            continue;
        bool under = false;
        for (const engine::SceneObject* at = object; at && !under; at = at->parent())
            under = at == &root;
        const auto& rect = static_cast<const engine::RectTransform&>(object->transform());
        if (!under || rect.size().y <= 0.0f)
            continue;
        const float pixels = text->fontSize() * rect.WorldBoundingRect().height / rect.size().y;
        if (pixels < smallest.pixels)
            smallest = { text->text(), pixels };
    }
    return smallest;
}

// The login in a tall window is one column: the number, Next and under them the keypad across the width;
// a window less tall than the phone's shape shows that column whole, shrunk to its height, rather than
// squeezed into itself. In a wide window the keypad stands beside the number instead, so the window's
// height is shared by half as much: every label stays legible (at least what a square window of that
// height shows), whatever the width. Nothing overlaps, and nothing, the keypad's margins included, leaves
// the window.
TEST_F(OrientationLayoutTest, TheLoginIsOneColumnWhenTallAndPutsTheKeypadBesideTheNumberWhenWide)
{
    LoginDialog& login = Find<LoginDialog>();
    Settle();

    engine::PointerData pointer;
    login.eventsPhone->onPointerClick.Emit(pointer);
    Settle();
    ASSERT_TRUE(login.numKeyboard->canvas->isShowed());
    engine::SceneObject& tray = *login.numKeyboard->goKeyboard->parent();

    struct Case {
        WindowSize size;
        float smallestText;
    };
    // A 540-high window: a square one shows the 18-unit hint at 13.5 px.
    const Case cases[] {
        { Portrait, 18.0f },
        { { 540, 720, "portrait 540x720" }, 18.0f * 720.0f / 960.0f },
        { { 540, 540, "square 540x540" }, 18.0f * 540.0f / 960.0f },
        { Landscape, 14.0f },
        { Wide, 14.0f },
        { { 1400, 500, "landscape 1400x500" }, 14.0f * 500.0f / 540.0f },
        { Portrait, 18.0f },
    };
    for (const Case& test : cases) {
        const WindowSize& size = test.size;
        Resize(size);
        EXPECT_EQ(Outside(size), "") << "the login in " << size.name << " draws outside the window";
        const engine::Rect keypad = RectOf(tray).WorldBoundingRect();
        EXPECT_GE(keypad.y, -0.5f) << "the keypad's bottom in " << size.name;
        EXPECT_LE(keypad.yMax(), size.height + 0.5f) << "the keypad's top in " << size.name;
        const std::vector<Seen> seen = Report();
        std::vector<Seen> parts { { "keypad", keypad.x, size.height - keypad.yMax(), keypad.width, keypad.height } };
        for (const char* ending : { "/Phone/Caption", "/Phone/PhoneField", "/Phone/Hint", "/Phone/Next", "/Phone/Guest" }) {
            const Seen* part = FindSeen(seen, ending);
            ASSERT_TRUE(part) << ending << " in " << size.name;
            parts.push_back(*part);
        }
        for (size_t one = 0; one < parts.size(); ++one)
            for (size_t other = one + 1; other < parts.size(); ++other) {
                const Seen& a = parts[one];
                const Seen& b = parts[other];
                const bool apart = a.right() <= b.x + 0.5f || b.right() <= a.x + 0.5f || a.bottom() <= b.y + 0.5f
                    || b.bottom() <= a.y + 0.5f;
                EXPECT_TRUE(apart) << a.what << " overlaps " << b.what << " in " << size.name;
            }
        const Seen* field = FindSeen(seen, "/Phone/PhoneField");
        const Seen* next = FindSeen(seen, "/Phone/Next");
        const Seen* key = FindSeen(seen, "/Keypad/Tray/Keys/Key5");
        ASSERT_TRUE(field && next && key) << size.name;
        if (size.width > size.height) {
            EXPECT_LT(key->right(), field->x) << "the keypad stands left of the number in " << size.name;
            EXPECT_LT(key->y, next->bottom()) << "beside it, not under it, in " << size.name;
            EXPECT_GT(key->bottom(), field->y) << "beside it, not over it, in " << size.name;
        } else {
            EXPECT_NEAR(next->x + next->w / 2, size.width / 2.0f, 2.0f) << "centred in " << size.name;
            EXPECT_NEAR(key->x + key->w / 2, size.width / 2.0f, 2.0f) << "centred in " << size.name;
            EXPECT_LT(next->bottom(), key->y) << "the keypad lies under the button in " << size.name;
        }
        const SmallestText phone = SmallestTextUnder(login.sceneObject());
        EXPECT_GE(phone.pixels, test.smallestText - 0.05f) << "\"" << phone.text << "\" in " << size.name;

        login.canvasPhone->Hide({}, /*force=*/true);
        login.canvasAwaitingCall->Show();
        Settle();
        EXPECT_EQ(Outside(size), "") << "the call panel in " << size.name << " draws outside the window";
        const SmallestText call = SmallestTextUnder(login.sceneObject());
        EXPECT_GE(call.pixels, test.smallestText - 0.05f) << "\"" << call.text << "\" in " << size.name;
        login.canvasAwaitingCall->Hide({}, /*force=*/true);
        login.canvasPhone->Show();
        Settle();
    }
}

} // namespace
} // namespace podium::testing

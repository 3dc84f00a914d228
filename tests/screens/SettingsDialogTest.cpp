// The settings panel and the language drop-down in the main scene: saving the server address, the two
// caches and their questions, and the interface language.

#include "MainSceneFixture.h"

#include "engine/platform/Localization.h"
#include "engine/platform/LocalizedText.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "foundation/BytesFormatter.h"
#include "screens/LanguageSelector.h"
#include "screens/SettingsDialog.h"
#include "toolkit/UiButton.h"

#include <fstream>

namespace podium::testing {
namespace {

// Helpers for the settings panel and the message box its questions appear in. A typical test
// clicks a button by id, answers the box and then looks at the labels, the stored settings and the
// messages sent to the viewer.
class SettingsDialogTest : public ScreensTest {
protected:
    SettingsDialog& Dialog() { return Find<SettingsDialog>(); }
    Message& Box() { return Find<Message>(); }
    // Announces the click by button id without touching a real button, so it works while the panel
    // is hidden. The two frames let the panel and the box react.
    void Click(const std::string& id)
    {
        UiButtons::Send(id, UiButtons::EventType::CLICK);
        app->RunFrames(2);
    }
    // Presses the real button of the message box, so a question must have been asked before.
    void Answer(bool yes)
    {
        (yes ? Box().buttonYes : Box().buttonNo)->Click();
        app->RunFrames(2);
    }
    std::string YesCaption() { return Box().buttonYes->sceneObject().FindInChildren<engine::Text>()->text(); }
};

TEST_F(SettingsDialogTest, SavingStoresTheTypedUrlBeforeTheLaterListenerAndTellsTheViewer)
{
    std::vector<std::string> seenByLaterListener;
    // Registered with order 2, after the dialog's own handler. It records the setting as it finds
    // it, so it would see the old address if the dialog stored the new one too late.
    UiButtons::OnClick(*recorder, "SAVE_SETTINGS",
        [&](const UserValue&) { seenByLaterListener.push_back(Settings::serverUrl()); }, 2);
    int saved = 0;
    Events::SettingsSaved().Listen(*recorder, [&] { ++saved; });

    for (const std::string url : { "http://127.0.0.1:9/other", "" }) {
        SCOPED_TRACE(url);
        Dialog().inputServerUrl->setText(url);
        // Emptied in each round, so the message found below belongs to this save.
        linkMessages.clear();
        Click("SAVE_SETTINGS");
        EXPECT_EQ(Settings::serverUrl(), url);
        // "?" is returned when the key is absent, so a value that was never written cannot pass.
        EXPECT_EQ(engine::Prefs::GetString(Settings::ServerUrlKey, "?"), url);
        EXPECT_EQ(seenByLaterListener.back(), url);
        const auto message = LastLinkMessage<NetMessageSystem::ServerUrl>();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->url, url);
    }
    // One announcement for each of the two saves.
    EXPECT_EQ(saved, 2);
}

TEST_F(SettingsDialogTest, TheSettingsButtonOpensThePanelWithTheStoredUrlAndSavingClosesIt)
{
    auto* panel = Dialog().sceneObject().GetComponent<UiCanvas>();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isShowed());
    Click("SETTINGS");
    EXPECT_TRUE(panel->isShowed());
    EXPECT_EQ(Dialog().inputServerUrl->text(), server->BaseUrl());
    // The panel's own button is pressed here, not just its id announced, so the button's wiring
    // takes part in the closing.
    for (auto* button : Dialog().sceneObject().FindAllInChildren<UiButton>()) {
        if (button->buttonId == "SAVE_SETTINGS")
            button->Click();
    }
    app->RunFrames(2);
    EXPECT_FALSE(panel->isShowed());
}

TEST_F(SettingsDialogTest, ClearingTheLocalCacheAsksFirstAndMeasuresAgain)
{
    const std::filesystem::path file = std::filesystem::path(Cache::contentPath()) / "item-1" / "big.bin";
    std::filesystem::create_directories(file.parent_path());
    // 3 * 1024 * 1024 bytes read as "3.0 Mb", as the sizes count in steps of 1024. The temporary
    // stream closes at the end of the statement, so the file is complete before it is measured.
    std::ofstream(file, std::ios::binary) << std::string(3 * 1024 * 1024, 'x');

    Click("SETTINGS");
    EXPECT_EQ(Dialog().textCacheSize->text(), "3.0 Mb");
    EXPECT_EQ(LastLinkMessage<NetMessageSystem::GetCacheSize>() != nullptr, true)
        << "opening the panel asks the viewer for its size too";

    Click("CLEAR_CACHE");
    EXPECT_TRUE(Box().canvas->isShowed());
    // The question's term is the same as the button's id.
    EXPECT_EQ(Box().text->text(), engine::Localization::Translate("CLEAR_CACHE"));
    EXPECT_EQ(YesCaption(), engine::Localization::Translate("CLEAR"));
    Answer(false);
    EXPECT_TRUE(std::filesystem::exists(file)) << "no changes nothing";
    EXPECT_EQ(Dialog().textCacheSize->text(), "3.0 Mb");

    Click("CLEAR_CACHE");
    Answer(true);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The expected label is measured again, not fixed at zero, because other content may be in the
    // cache. The next check makes sure the label did change.
    EXPECT_EQ(Dialog().textCacheSize->text(), BytesFormatter::SizeSuffix(Cache::CalculateContentSize(), 1));
    EXPECT_NE(Dialog().textCacheSize->text(), "3.0 Mb");
}

TEST_F(SettingsDialogTest, TheViewerCacheBlockFollowsTheViewerAndItsClearIsAskedFirst)
{
    SettingsDialog& dialog = Dialog();
    EXPECT_FALSE(dialog.goVrViewerCache->activeSelf());
    // Connecting shows the block and asks the viewer for its size; the label is filled once the
    // answer arrives.
    Events::NetMessages::ViewerConnected().Send();
    EXPECT_TRUE(dialog.goVrViewerCache->activeSelf());
    EXPECT_TRUE(LastLinkMessage<NetMessageSystem::GetCacheSize>());
    // 5 * 1024 * 1024 = 5242880 bytes, shown as "5.0 Mb".
    Events::NetMessages::CacheSize().Send(int64_t(5) * 1024 * 1024);
    EXPECT_EQ(dialog.textVrViewerCacheSize->text(), "5.0 Mb");

    // Emptied so that any ClearCache found below was sent after this point: none after "no", one
    // after "yes".
    linkMessages.clear();
    Click("CLEAR_CACHE_VR_VIEWER");
    EXPECT_EQ(Box().text->text(), engine::Localization::Translate("CLEAR_CACHE_VR_VIEWER"));
    Answer(false);
    EXPECT_FALSE(LastLinkMessage<NetMessageSystem::ClearCache>());
    Click("CLEAR_CACHE_VR_VIEWER");
    Answer(true);
    EXPECT_TRUE(LastLinkMessage<NetMessageSystem::ClearCache>());

    Events::NetMessages::ViewerDisconnected().Send();
    EXPECT_FALSE(dialog.goVrViewerCache->activeSelf());
}

TEST_F(SettingsDialogTest, ChoosingALanguageSwitchesTheTermsStoresItAndTellsTheScreens)
{
    auto& selector = Find<LanguageSelector>();
    engine::Dropdown& dropdown = *selector.dropdown;
    int changed = 0;
    Events::LocalizationChanged().Listen(*recorder, [&] { ++changed; });
    // Terms of the test's own, so the shipped texts may change freely.
    engine::Localization::Load(R"({"CLEAR": {"ru": "Удалить", "en": "Delete"},
        "CLEAR_CACHE": {"ru": "Удалить файлы?", "en": "Delete the files?"}})");
    // Russian is the current language before the choice, so the switch below is a real change.
    EXPECT_EQ(engine::Localization::Translate("CLEAR"), "Удалить");

    // Index 1 is English and index 0 Russian. Setting the value counts as a choice, so it switches
    // the language, stores it and announces it once.
    dropdown.setValue(1);
    EXPECT_EQ(engine::Localization::current(), "en");
    EXPECT_EQ(Settings::language(), "en");
    EXPECT_EQ(engine::Prefs::GetString(Settings::LanguageKey), "en");
    EXPECT_EQ(changed, 1);
    Click("CLEAR_CACHE");
    EXPECT_EQ(Box().text->text(), "Delete the files?");
    EXPECT_EQ(YesCaption(), "Delete");
    // Declines the question, which was opened only to read its texts.
    Answer(false);

    // A change from elsewhere moves the drop-down without announcing a choice; an unknown one leaves it.
    engine::Localization::setCurrent("ru");
    EXPECT_EQ(dropdown.value(), 0);
    // Still 1 from the choice above; a second announcement would mean the drop-down took its own
    // update for a choice.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Settings::language(), "en") << "only a choice in the drop-down is stored";
    engine::Localization::setCurrent("de");
    // "de" has no place in the list, so the drop-down stays on Russian.
    EXPECT_EQ(dropdown.value(), 0);
}

class StoredEnglishTest : public SettingsDialogTest {
protected:
    // Stored before the scene exists; in the test body it would be too late, as the scene has
    // already started by then.
    void BeforeScene() override { Settings::setLanguage("en"); }
};

TEST_F(StoredEnglishTest, TheStoredLanguageIsAppliedAtStartAndTheDropDownShowsIt)
{
    EXPECT_EQ(engine::Localization::current(), "en");
    EXPECT_EQ(Find<LanguageSelector>().dropdown->value(), 1);
    // The panel's shown captions read the stored language's terms from the first frame (hidden ones
    // take theirs when they show).
    const auto captions = Find<SettingsDialog>().sceneObject().FindAllInChildren<engine::LocalizedText>();
    // Without this, an empty list would let the loop pass with nothing checked.
    ASSERT_FALSE(captions.empty());
    for (auto* caption : captions) {
        engine::LocalizedText& localized = *caption;
        EXPECT_EQ(localized.GetComponent<engine::Text>()->text(), engine::Localization::Translate(localized.term()));
    }
}

} // namespace
} // namespace podium::testing

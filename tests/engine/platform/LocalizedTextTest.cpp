/*
 * Checks that a label's text follows the current language, its term and the activity of its
 * object. The fixture loads a two-term table and builds a scene with one object holding a Text and
 * a LocalizedText; the tests change the language or the term through the API and read the result
 * back from the Text. Localization is static state, so it is reset before and after a test.
 */
#include "engine/platform/LocalizedText.h"

#include "../prefs/TestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"
#include "engine/platform/Localization.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

constexpr const char* Table
    = R"({"TAGS": {"ru": "Теги", "en": "Tags"}, "CLEAR": {"ru": "Очистить", "en": "Clear"}})";

class LocalizedTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is in place before the scene is built, since the label already shows its term
        // when the test body starts.
        Localization::ResetForTesting();
        ASSERT_TRUE(Localization::Load(Table));
        _engine = std::make_unique<Engine>();
        _engine->LoadSceneNow([this](Scene& scene) {
            auto& object = CreateUiObject(scene, "label");
            _text = Ref<Text>(object.AddComponent<Text>());
            _localized = Ref<LocalizedText>(object.AddComponent<LocalizedText>("TAGS"));
        });
    }
    void TearDown() override
    {
        _engine.reset();
        Localization::ResetForTesting();
    }

    testsupport::LogCapture _log;
    std::unique_ptr<Engine> _engine;
    Ref<Text> _text;
    Ref<LocalizedText> _localized;
};

TEST_F(LocalizedTextTest, ShowsTheTermOnActivationAndOnEachChange)
{
    ASSERT_TRUE(_text);
    // No language has been chosen yet, so this also pins "ru" as the one in force after the load.
    EXPECT_EQ(_text->text(), "Теги");
    Localization::setCurrent("en");
    EXPECT_EQ(_text->text(), "Tags");
    _localized->setTerm("CLEAR");
    EXPECT_EQ(_text->text(), "Clear");
}

TEST_F(LocalizedTextTest, AnInactiveLabelCatchesUpWhenActivatedAgain)
{
    _localized->sceneObject().setActive(false);
    Localization::setCurrent("en");
    EXPECT_EQ(_text->text(), "Теги");
    _localized->sceneObject().setActive(true);
    EXPECT_EQ(_text->text(), "Tags");
}

TEST_F(LocalizedTextTest, ADestroyedLabelStopsListening)
{
    const auto before = Localization::changed().listenerCount();
    DestroyImmediate(_localized->sceneObject());
    EXPECT_FALSE(_localized);
    // Compared with the earlier count because other listeners may exist.
    EXPECT_EQ(Localization::changed().listenerCount(), before - 1);
    Localization::setCurrent("en"); // must not reach the dead component
}

} // namespace
} // namespace engine

/*
 * Checks that one ResetAppStatics call restores static holders from several layers of the program.
 * Each table row pairs a step that changes a holder with a predicate that tells whether the change
 * is gone. The test resets, runs every dirty step, resets again and then asks every predicate.
 */
#include "support/AppStatics.h"

#include "content/cache/Cache.h"
#include "content/crypto/Cryptor.h"
#include "content/model/User.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "screens/PlaybackReach.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace podium {
namespace {

// What one test leaves behind in the holders of each layer is gone after the reset, so the next test
// starts as the app does.
TEST(AppStatics, TheResetPutsEveryLayersHoldersBackToTheirStartState)
{
    // Declared before the table because the lambdas capture it and the play counter by reference.
    testsupport::TempDir dir;
    int played = 0;
    struct Case {
        const char* holder;
        std::function<void()> dirty;
        std::function<bool()> clean;
    };
    const Case cases[] = {
        { "the player's stand-in (screens)",
            [&] {
                PlaybackReach::Hooks hooks;
                hooks.playItem = [&](auto&, auto&, auto&, bool) { ++played; };
                PlaybackReach::SetForTesting(std::move(hooks));
            },
            [&] {
                const int before = played;
                // The hook cannot be read back, so the predicate calls the player and looks at
                // whether the counter moved. A hook that survived the reset would raise it.
                PlaybackReach::PlayItem(nullptr, nullptr, nullptr, nullptr, false);
                return played == before;
            } },
        { "the cache's root (content)", [&] { Cache::SetDataPath(dir.path()); },
            [&] { return Cache::dataPath() != dir.path().string(); } },
        { "the content key (content)",
            [] {
                const std::vector<uint8_t> key(32, 7);
                // A failed assertion here leaves just this lambda, and the remaining steps still
                // run.
                ASSERT_TRUE(Cryptor::SetMasterKey(key));
            },
            [] { return !Cryptor::HasMasterKey(); } },
        { "the signed-in account (foundation)", [] { Globals::user = std::make_shared<User>(); },
            [] { return Globals::user == nullptr; } },
        { "the operator setting (foundation)", [] { Settings::isOperator = true; },
            [] { return !Settings::isOperator; } },
        { "the log level (foundation)", [] { Log::setLevel(Log::Level::Trace); },
            [] { return Log::level() == Log::Level::Debug; } },
        { "the open preferences (engine)", [&] { ASSERT_TRUE(engine::Prefs::Open(dir.path() / "prefs")); },
            [] { return !engine::Prefs::isOpen(); } },
    };
    testing::ResetAppStatics();
    // All holders are dirty at the same time before the single reset, so restoring one must not
    // depend on another being untouched.
    for (const auto& test : cases)
        test.dirty();
    testing::ResetAppStatics();
    for (const auto& test : cases)
        EXPECT_TRUE(test.clean()) << test.holder;
}

} // namespace
} // namespace podium

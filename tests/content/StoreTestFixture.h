#pragma once

// A live engine stepped by hand, open preferences with a configured encrypted store, a fresh cache, a
// DelayedCall host, and every static holder of the stores, accounts, billing and usage queue reset.
// Messages and NoInternet are recorded.

#include "EngineFixture.h"
#include "TestHandler.h"
#include "TransferTempDir.h"
#include "content/accounts/Billing.h"
#include "content/cache/Cache.h"
#include "content/stores/ContentDB.h"
#include "content/server/ContentServer.h"
#include "content/transfer/HttpRequestThreads.h"
#include "content/stores/PlaylistDB.h"
#include "content/accounts/ServerParams.h"
#include "content/accounts/SystemEventDB.h"
#include "content/stores/TagDB.h"
#include "content/model/User.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SecurePrefs.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace podium::testing {

inline void ResetStores()
{
    ContentDB::ResetForTesting();
    PlaylistDB::ResetForTesting();
    TagDB::ResetForTesting();
    Billing::ResetForTesting();
    ServerParams::ResetForTesting();
    SystemEventDB::ResetForTesting();
    Globals::ResetForTesting();
    Settings::ResetForTesting();
}

class StoreTestFixture : public EngineFixture {
protected:
    static constexpr const char* Secret = "store tests' secret";

    void SetUp() override
    {
        EngineFixture::SetUp();
        engine::Prefs::ResetForTesting();
        ASSERT_TRUE(engine::Prefs::Open(_dir.path() / "prefs"));
        engine::SecurePrefs::SetSecret(Secret);
        Cache::ResetForTesting();
        Cache::SetDataPath(_dir.path() / "data");
        Cache::Init();
        ContentServer::ResetForTesting();
        ResetStores();
        Load([](engine::Scene& scene) { scene.CreateObject("DelayedCall").AddComponent<DelayedCall>(); });
        Events::Message().Listen(_handler, [this](const std::string& text) { _messages.push_back(text); });
        Events::NoInternet().Listen(_handler, [this] { _messages.push_back("<NoInternet>"); });
    }
    void TearDown() override
    {
        Pump([] { return HttpRequestThreads::RunningCount() == 0; });
        ContentServer::ResetForTesting();
        _handler.Destroy();
        ResetStores();
        Cache::ResetForTesting();
        engine::SecurePrefs::ResetForTesting();
        engine::Prefs::ResetForTesting();
        EngineFixture::TearDown();
    }

    // Steps frames until the predicate holds, bounded in real time (transfers run on their threads).
    bool Pump(const std::function<bool()>& predicate, std::chrono::seconds bound = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "condition not met in time";
                return false;
            }
            StepFrame();
            std::this_thread::yield();
        }
        return true;
    }

    // A signed-in account whose token the scripted servers accept.
    void SignIn(int32_t id = 12, int32_t groupId = 2)
    {
        auto user = std::make_shared<User>();
        user->id = id;
        user->groupId = groupId;
        user->token = "t";
        Globals::user = user;
    }

    TempDir _dir;
    TestHandler _handler;
    std::vector<std::string> _messages;
};

// The value of the multipart text field `name` in a recorded request body.
inline std::string FormField(const std::string& body, const std::string& name)
{
    const std::string marker = "name=\"" + name + "\"";
    const size_t at = body.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t start = body.find("\r\n\r\n", at);
    if (start == std::string::npos)
        return {};
    const size_t end = body.find("\r\n--", start + 4);
    return body.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
}

} // namespace podium::testing

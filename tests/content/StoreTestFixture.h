#pragma once

// A live engine stepped by hand, open preferences with a configured encrypted store, a fresh cache and
// a DelayedCall host; every process-wide holder starts clean (EngineFixture). Messages and NoInternet
// are recorded.

#include "EngineFixture.h"
#include "TestHandler.h"
#include "content/accounts/Billing.h"
#include "content/accounts/ServerParams.h"
#include "content/accounts/SystemEventDB.h"
#include "content/cache/Cache.h"
#include "content/model/User.h"
#include "content/server/ContentServer.h"
#include "content/stores/ContentDB.h"
#include "content/stores/PlaylistDB.h"
#include "content/stores/TagDB.h"
#include "content/transfer/HttpRequestThreads.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SecurePrefs.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace podium::testing {

class StoreTestFixture : public EngineFixture {
protected:
    static constexpr const char* Secret = "store tests' secret";

    void SetUp() override
    {
        EngineFixture::SetUp();
        engine::Prefs::ResetForTesting();
        ASSERT_TRUE(engine::Prefs::Open(_dir.path() / "prefs"));
        engine::SecurePrefs::SetSecret(Secret);
        Cache::SetDataPath(_dir.path() / "data");
        Cache::Init();
        Load([](engine::Scene& scene) { scene.CreateObject("DelayedCall").AddComponent<DelayedCall>(); });
        Events::Message().Listen(_handler, [this](const std::string& text) { _messages.push_back(text); });
        Events::NoInternet().Listen(_handler, [this] { _messages.push_back("<NoInternet>"); });
    }
    void TearDown() override
    {
        Pump([] { return HttpRequestThreads::RunningCount() == 0; });
        ContentServer::ResetForTesting();
        _handler.Destroy();
        EngineFixture::TearDown();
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

    testsupport::TempDir _dir;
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

#pragma once

#include "LinkTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "foundation/ThreadDispatcher.h"
#include "link/ServerIpBroadcaster.h"
#include "support/AppStatics.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <source_location>
#include <thread>

namespace podium::testing {

// The headless engine with the dispatcher installed the way start-up installs it, for tests whose
// link threads hand work to the main thread. Frames are stepped while real sockets do their work.
class LinkAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppStatics();
        app = std::make_unique<engine::testing::HeadlessApp>();
        ThreadDispatcher::RegisterStartupHook(app->engine());
    }
    void TearDown() override
    {
        app.reset();
        ResetAppStatics();
    }

    // Steps frames until the condition holds; fails the test, naming the caller's condition, when it
    // has not after the bound.
    bool PumpUntil(const std::function<bool()>& condition,
        std::chrono::milliseconds bound = std::chrono::seconds(10),
        std::source_location where = std::source_location::current())
    {
        return testsupport::PumpFor(
            testsupport::ConditionAt(where),
            [this] {
                app->StepFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            condition, bound);
    }
    std::unique_ptr<engine::testing::HeadlessApp> app;
};

// A free UDP port on loopback (nothing else on this machine is expected to take it meanwhile).
inline int32_t FreeUdpPort()
{
    asio::io_context context;
    asio::ip::udp::socket socket(context, { asio::ip::make_address("127.0.0.1"), 0 });
    return socket.local_endpoint().port();
}

} // namespace podium::testing

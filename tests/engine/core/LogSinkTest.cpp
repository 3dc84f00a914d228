#include "engine/core/LogSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace engine {
namespace {

class QuietSink : public ::testing::Test {
protected:
    void SetUp() override
    {
        _stderrWas = LogSink::stderrEnabled();
        LogSink::SetStderrEnabled(false);
    }
    void TearDown() override { LogSink::SetStderrEnabled(_stderrWas); }

private:
    bool _stderrWas { true };
};

// An owner destroys what its listener captured right after Unsubscribe; a call still running on a
// writing thread would then touch freed memory.
TEST_F(QuietSink, NoCallOfAListenerRunsAfterUnsubscribeReturns)
{
    std::atomic<bool> stop { false };
    std::vector<std::jthread> writers;
    for (int index = 0; index < 3; ++index)
        writers.emplace_back([&stop] {
            while (!stop.load())
                LogSink::Info("busy");
        });

    struct Round {
        std::atomic<bool> unsubscribed { false };
        std::atomic<int> calls { 0 };
    };
    std::vector<std::unique_ptr<Round>> rounds;
    std::atomic<int> lateCalls { 0 };
    for (int index = 0; index < 200; ++index) {
        Round& round = *rounds.emplace_back(std::make_unique<Round>());
        const auto id
            = LogSink::Subscribe([&round, &lateCalls](const std::string&, const std::string&, LogKind) {
                  if (round.unsubscribed.load())
                      ++lateCalls;
                  ++round.calls;
              });
        for (int attempt = 0; attempt < 1000000 && round.calls.load() == 0; ++attempt)
            std::this_thread::yield();
        ASSERT_GT(round.calls.load(), 0);
        LogSink::Unsubscribe(id);
        round.unsubscribed = true;
    }
    stop = true;
    writers.clear();
    EXPECT_EQ(lateCalls.load(), 0);
}

TEST_F(QuietSink, AListenerMayUnsubscribeItselfAndIsNotCalledAgain)
{
    int calls = 0;
    LogSink::ListenerId id = 0;
    id = LogSink::Subscribe([&](const std::string&, const std::string&, LogKind) {
        ++calls;
        LogSink::Unsubscribe(id);
    });
    LogSink::Info("first");
    LogSink::Info("second");
    EXPECT_EQ(calls, 1);
}

// Write catches nothing, but a listener's throw must not leave its call counted as running: the owner's
// Unsubscribe would wait for ever.
TEST_F(QuietSink, AThrowingListenerCanStillBeUnsubscribed)
{
    const auto id = LogSink::Subscribe(
        [](const std::string&, const std::string&, LogKind) { throw std::runtime_error("listener failed"); });
    EXPECT_THROW(LogSink::Info("line"), std::runtime_error);
    LogSink::Unsubscribe(id);
    EXPECT_NO_THROW(LogSink::Info("after"));
}

} // namespace
} // namespace engine

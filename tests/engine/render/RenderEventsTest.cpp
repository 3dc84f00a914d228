#include "engine/render/RenderEvents.h"

#include "engine/render/Render.h"
#include "engine/render/RenderBackend.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Render events are plain function pointers, so what they see is kept here.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> entries;

    void Add(std::string entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(entries, {});
    }
};

Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

void RecordEvent(int32_t id)
{
    TheJournal().Add("event " + std::to_string(id));
}

void IssueAnotherWhileDraining(int32_t id)
{
    TheJournal().Add("event " + std::to_string(id));
    RenderEvents::Issue(RecordEvent, id + 1);
}

void ThrowingEvent(int32_t)
{
    throw std::runtime_error("broken upload");
}

class DrawRecorder : public RenderBackend {
public:
    void UploadTexture(Texture&) override { }
    void PrepareRenderTexture(RenderTexture&) override { }
    void DeleteTexture(uint32_t) override { }
    void DrawFrame() override { TheJournal().Add("draw"); }
};

class RenderEventsTest : public ::testing::Test {
protected:
    RenderEventsTest()
    {
        Render::SetBackend(std::make_unique<DrawRecorder>());
        TheJournal().Take();
    }
    ~RenderEventsTest() override { Render::ResetForTesting(); }
    testing::HeadlessApp app;
};

TEST_F(RenderEventsTest, DrainAfterDrawingInIssueOrder)
{
    RenderEvents::Issue(RecordEvent, 3);
    RenderEvents::Issue(RecordEvent, 1);
    RenderEvents::Issue(RecordEvent, 2);
    EXPECT_TRUE(TheJournal().Take().empty()); // nothing runs inside Issue
    app.StepFrame();
    EXPECT_EQ(TheJournal().Take(), (std::vector<std::string> { "draw", "event 3", "event 1", "event 2" }));
    app.StepFrame();
    EXPECT_EQ(TheJournal().Take(), (std::vector<std::string> { "draw" }));
}

TEST_F(RenderEventsTest, AnEventIssuedDuringTheDrainWaitsForTheNextFrame)
{
    RenderEvents::Issue(IssueAnotherWhileDraining, 10);
    RenderEvents::Issue(RecordEvent, 20);
    app.StepFrame();
    EXPECT_EQ(TheJournal().Take(), (std::vector<std::string> { "draw", "event 10", "event 20" }));
    EXPECT_EQ(RenderEvents::pendingCount(), 1u);
    app.StepFrame();
    EXPECT_EQ(TheJournal().Take(), (std::vector<std::string> { "draw", "event 11" }));
}

TEST_F(RenderEventsTest, EventsFromOtherThreadsKeepEachThreadsOrder)
{
    constexpr int32_t PerThread = 200;
    std::vector<std::thread> threads;
    for (int32_t thread = 0; thread < 4; ++thread) {
        threads.emplace_back([thread] {
            for (int32_t i = 0; i < PerThread; ++i)
                RenderEvents::Issue(RecordEvent, thread * 1000 + i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    app.StepFrame();
    const auto entries = TheJournal().Take();
    ASSERT_EQ(entries.size(), 1u + 4u * PerThread);
    std::vector<int32_t> next(4, 0);
    for (size_t i = 1; i < entries.size(); ++i) {
        const int32_t id = std::stoi(entries[i].substr(6));
        EXPECT_EQ(id % 1000, next[static_cast<size_t>(id / 1000)]++) << entries[i];
    }
}

TEST_F(RenderEventsTest, AThrowingEventIsLoggedAndTheRestStillRun)
{
    RenderEvents::Issue(ThrowingEvent, 1);
    RenderEvents::Issue(RecordEvent, 2);
    app.StepFrame();
    EXPECT_EQ(TheJournal().Take(), (std::vector<std::string> { "draw", "event 2" }));
    EXPECT_TRUE(app.log().Contains(LogKind::Exception, "broken upload"));
}

TEST(RenderEventsWithoutBackEnd, DrainInTheRenderPhaseOnceIssuedOnTheMainThread)
{
    testing::HeadlessApp app;
    TheJournal().Take();
    RenderEvents::Issue(RecordEvent, 5);
    app.StepFrame();
    EXPECT_EQ(TheJournal().Take(), (std::vector<std::string> { "event 5" }));
}

} // namespace
} // namespace engine

/*
 * Checks how an animation player moves the transforms its clips are bound to: interpolation,
 * looping, place in the frame, stopping, hiding and copying. The fixture builds a model with one
 * animated child and gives the player two clips for it. Tests start a clip, run a known number of
 * frames and read the child's transform. As each frame lasts 1/8 s, every expected pose follows
 * from the frame count.
 */
#include "engine/model/AnimationPlayer.h"

#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using testing::HeadlessApp;

constexpr float Tolerance = 1e-3f;

// Reads its object's position in OnUpdate and OnLateUpdate, to show where in the frame sampling falls.
class PoseProbe : public Cloneable<PoseProbe> {
public:
    std::vector<float> seenInUpdate;
    std::vector<float> seenInLate;

protected:
    void OnUpdate() override { seenInUpdate.push_back(transform().localPosition().x); }
    void OnLateUpdate() override { seenInLate.push_back(transform().localPosition().x); }
};

// "Slide": x from 0 to 10 over 1 s, scale 1 to 3; "Turn": 0 to 90 degrees about Y over 2 s.
class AnimationPlayerTest : public ::testing::Test {
protected:
    AnimationPlayerTest()
    {
        // 0.125 is exact in binary, so frame times add up without rounding error: 8 frames are 1
        // s.
        app.setFrameTime(0.125f);
        app.LoadScene([this](Scene& scene) {
            SceneObject& root = scene.CreateObject("model");
            SceneObject& part = scene.CreateObject("part", &root.transform());
            // The probe sits on the animated child itself, so it reads the very position the
            // player writes.
            probe = Ref<PoseProbe>(part.AddComponent<PoseProbe>());
            auto& animation = root.AddComponent<AnimationPlayer>();
            AnimationChannel slide { Ref<Transform>(part.transform()), {}, {}, {} };
            slide.positions = { { 0.0f, { 0, 0, 0 } }, { 1.0f, { 10, 0, 0 } } };
            slide.scales = { { 0.0f, { 1, 1, 1 } }, { 1.0f, { 3, 3, 3 } } };
            animation.AddClip({ "Slide", 1.0f, { slide } });
            AnimationChannel turn { Ref<Transform>(part.transform()), {}, {}, {} };
            turn.rotations = { { 0.0f, Quat::Identity() }, { 2.0f, Quat::FromAxisAngle(Vec3::Up(), 90.0f) } };
            animation.AddClip({ "Turn", 2.0f, { turn } });
            player = Ref<AnimationPlayer>(animation);
            // The local variable part hides the member of that name, hence this->.
            this->part = Ref<Transform>(part.transform());
        });
    }

    // Declared first and so destroyed last: the Refs below go before the app whose objects they
    // point to.
    HeadlessApp app;
    Ref<AnimationPlayer> player;
    Ref<Transform> part;
    Ref<PoseProbe> probe;
};

TEST_F(AnimationPlayerTest, LerpsPositionsAndScalesAndLoopsInGameTime)
{
    EXPECT_EQ(player->clipNames(), (std::vector<std::string> { "Slide", "Turn" }));
    player->Play(0);
    EXPECT_TRUE(player->isPlaying());
    struct Step {
        int32_t frames;
        float x;
        float scale;
    };
    // 1/8 s per frame: after 2 frames 0.25 s; after 10 frames 1.25 s, which loops to 0.25 s.
    const Step steps[] = { { 2, 2.5f, 1.5f }, { 2, 5.0f, 2.0f }, { 2, 7.5f, 2.5f }, { 4, 2.5f, 1.5f } };
    // The frames add up over the steps to 2, 4, 6 and 10. At 0.25 s x is 10 * 0.25 = 2.5 and the
    // scale 1 + 2 * 0.25 = 1.5.
    for (const auto& step : steps) {
        app.RunFrames(step.frames);
        SCOPED_TRACE(Time::gameTime());
        EXPECT_NEAR(part->localPosition().x, step.x, Tolerance);
        EXPECT_NEAR(part->localScale().y, step.scale, Tolerance);
    }
    Time::setTimeScale(0.0f);
    app.RunFrames(3);
    EXPECT_NEAR(part->localPosition().x, 2.5f, Tolerance); // game time stood still
}

TEST_F(AnimationPlayerTest, SlerpsRotations)
{
    player->Play(1);
    app.RunFrames(8); // 1 s of 2
    EXPECT_NEAR(Angle(part->localRotation(), Quat::FromAxisAngle(Vec3::Up(), 45.0f)), 0.0f, 0.05f);
}

TEST_F(AnimationPlayerTest, SamplesInTheLatePhaseBeforeLateUpdates)
{
    player->Play(0);
    app.StepFrame();
    app.StepFrame();
    ASSERT_EQ(probe->seenInLate.size(), 2u);
    // The second frame's update still sees 0.125 s, which is 1.25. Sampling then moves on to 0.25
    // s, so the late update of the same frame sees 2.5.
    EXPECT_NEAR(probe->seenInUpdate[1], 1.25f, Tolerance); // last frame's pose
    EXPECT_NEAR(probe->seenInLate[1], 2.5f, Tolerance); // this frame's
}

TEST_F(AnimationPlayerTest, StopLeavesThePoseAndPlayRestartsAClip)
{
    player->Play(0);
    app.RunFrames(3);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    app.RunFrames(3);
    // Three frames make 0.375 s, so x is 3.75; the three frames after Stop add nothing, and the
    // pose is not reset either.
    EXPECT_NEAR(part->localPosition().x, 3.75f, Tolerance);

    player->SetClip(7); // out of range: ignored
    EXPECT_EQ(player->clip(), 0);
    player->Play();
    // No frame has run since Play, so Play itself must have applied the clip's first pose.
    EXPECT_NEAR(part->localPosition().x, 0.0f, Tolerance); // from the start
    player->Play(5); // out of range: the current clip plays on
    EXPECT_EQ(player->clip(), 0);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(AnimationPlayerTest, AHiddenModelDoesNotMoveOn)
{
    player->Play(0);
    app.RunFrames(2);
    player->sceneObject().setActive(false);
    app.RunFrames(4);
    player->sceneObject().setActive(true);
    app.StepFrame();
    // Only the 2 frames before hiding and the 1 after count, 0.375 s in all. Had the 4 hidden
    // frames counted, the clip would be at 0.875 s and x at 8.75.
    EXPECT_NEAR(part->localPosition().x, 3.75f, Tolerance);
}

TEST_F(AnimationPlayerTest, ACopyPlaysOnItsOwnTransforms)
{
    player->Play(0);
    // Copied while playing: the copy moves on without a Play of its own, and its channels must
    // point at its own child instead of the original's.
    auto& copy = Instantiate(player->sceneObject());
    const Ref<Transform> copiedPart(copy.transform().GetChild(0));
    app.RunFrames(2);
    EXPECT_NEAR(copiedPart->localPosition().x, 2.5f, Tolerance);
    EXPECT_NEAR(part->localPosition().x, 2.5f, Tolerance);
    // Stopping only the original shows that the play state is separate too: the copy reaches 0.5 s
    // and x = 5, while the original stays at 2.5.
    player->Stop();
    app.RunFrames(2);
    EXPECT_NEAR(copiedPart->localPosition().x, 5.0f, Tolerance);
    EXPECT_NEAR(part->localPosition().x, 2.5f, Tolerance);
}

} // namespace
} // namespace engine

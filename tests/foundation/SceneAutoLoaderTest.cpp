/*
 * Verifies that SceneAutoLoader replaces the current scene with the one it names, one frame after
 * starting. The fixture registers a small target scene, and each test loads a splash scene holding
 * the loader and then steps frames by hand to watch the change.
 */
#include "foundation/SceneAutoLoader.h"

#include "EngineFixture.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

class SceneAutoLoaderTest : public testing::EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        engine::SceneRegistry::Register(
            "AutoLoadedScene", [](engine::Scene& scene) { scene.CreateObject("Arrived"); });
    }

    // The loader is created inside the Load callback and passed out through a pointer. The scene
    // owns it, so the reference is valid only until the splash scene is replaced or the object is
    // destroyed.
    SceneAutoLoader& LoadSplashWithLoader(const std::string& target)
    {
        SceneAutoLoader* loader = nullptr;
        Load([&](engine::Scene& scene) {
            loader = &scene.CreateObject("Splash").AddComponent<SceneAutoLoader>();
            loader->scene = target;
        });
        return *loader;
    }
    static bool Arrived() { return engine::Scene::Current().name() == "AutoLoadedScene"; }
};

TEST_F(SceneAutoLoaderTest, LoadsItsSceneOneFrameAfterItStarts)
{
    LoadSplashWithLoader("AutoLoadedScene");
    StepFrame(); // the loader starts in this frame; the splash is drawn once
    EXPECT_FALSE(Arrived());
    StepFrame();
    ASSERT_TRUE(Arrived());
    EXPECT_EQ(engine::Scene::Current().GetRoot(0).name(), "Arrived");
}

TEST_F(SceneAutoLoaderTest, ALoaderDestroyedBeforeItsFrameLoadsNothing)
{
    auto& loader = LoadSplashWithLoader("AutoLoadedScene");
    StepFrame();
    // By now the loader has started and its load is pending, so destroying it must cancel that.
    engine::DestroyImmediate(loader.sceneObject());
    // More frames than the two a load needs, so a late one would still be noticed.
    RunFrames(3);
    EXPECT_FALSE(Arrived());
}

TEST_F(SceneAutoLoaderTest, AnUnknownSceneIsLoggedAndTheCurrentOneStays)
{
    LoadSplashWithLoader("NoSuchScene");
    RunFrames(3);
    EXPECT_EQ(engine::Scene::Current().GetRoot(0).name(), "Splash");
    EXPECT_TRUE(_log.Contains("NoSuchScene"));
}

} // namespace
} // namespace podium

/*
 * Checks that a video surface carries its player's texture and the part of the picture for one eye
 * over to the mesh material. Each test builds a screen object with a renderer and a surface, then
 * steps single frames, since the material changes only when a frame runs. The player is a fake
 * owned by the test, and the surface reaches it through a Ref.
 */
#include "engine/media/VideoSurface.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/FakeMediaPlayer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <fstream>

using engine::FakeMediaPlayer;
using engine::testing::HeadlessApp;

TEST(VideoSurface, PutsThePictureAndTheEyeOnTheMaterialAtPhaseZeroWhileEnabled)
{
    HeadlessApp app;
    FakeMediaPlayer player("video");
    player.setChecksFiles(false);
    player.SetStereoPackingHint(engine::StereoPacking::TopBottom);
    auto material = std::make_shared<engine::Material>();
    engine::Ref<engine::VideoSurface> surface;
    app.LoadScene([&](engine::Scene& scene) {
        auto& object = scene.CreateObject("screen");
        object.AddComponent<engine::MeshRenderer>().setMaterial(material);
        auto& added = object.AddComponent<engine::VideoSurface>();
        added.setPlayer(engine::Ref<engine::MediaPlayer>(player));
        surface = engine::Ref<engine::VideoSurface>(added);
    });
    EXPECT_EQ(material->texture(), nullptr); // nothing before the first frame's phase 0
    app.StepFrame();
    EXPECT_EQ(material->texture(), player.videoTexture());
    // With top-bottom packing one eye's picture is half the height: v runs from 0.5 to 0.5 + 0.5 =
    // 1.
    EXPECT_FLOAT_EQ(material->uvScale().y, 0.5f);
    EXPECT_FLOAT_EQ(material->uvOffset().y, 0.5f);

    surface->setEnabled(false);
    // Cleared by hand, so that a write by the disabled surface would show. The packing changes as
    // well, and the scale must keep its old 0.5 until the surface is enabled again.
    material->setTexture(nullptr);
    player.SetStereoPackingHint(engine::StereoPacking::None);
    app.StepFrame();
    EXPECT_EQ(material->texture(), nullptr); // disabled: mesh apply is off
    EXPECT_FLOAT_EQ(material->uvScale().y, 0.5f);

    surface->setEnabled(true);
    app.StepFrame();
    EXPECT_EQ(material->texture(), player.videoTexture());
    EXPECT_FLOAT_EQ(material->uvScale().y, 1.0f);
}

TEST(VideoSurface, APlayerThatIsGoneLeavesTheMaterialAlone)
{
    HeadlessApp app;
    auto player = std::make_unique<FakeMediaPlayer>("video");
    auto material = std::make_shared<engine::Material>();
    app.LoadScene([&](engine::Scene& scene) {
        auto& object = scene.CreateObject("screen");
        object.AddComponent<engine::MeshRenderer>().setMaterial(material);
        object.AddComponent<engine::VideoSurface>().setPlayer(engine::Ref<engine::MediaPlayer>(*player));
    });
    // The player dies before the first frame, so the surface finds its Ref empty when it would
    // apply the picture.
    player.reset();
    app.StepFrame();
    EXPECT_EQ(material->texture(), nullptr);
}

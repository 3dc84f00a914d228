// The shown-picture test hook the tap benchmark times the window by: one line for each picture a screen
// starts drawing, none while it keeps drawing the same.

#include "scene/ShownPictureTestHook.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::testing::HeadlessApp;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

std::vector<std::string> Lines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(ShownPictureTestHookTest, NotesEachPictureAScreenStartsDrawingOnceWithItsFrameAndSize)
{
    HeadlessApp app;
    const auto file = app.dataDir() / "shown.log";
    engine::MeshRenderer* flat = nullptr;
    engine::MeshRenderer* sphere = nullptr;
    app.LoadScene([&](engine::Scene& scene) {
        flat = &scene.CreateObject("Screen 2D").AddComponent<engine::MeshRenderer>();
        sphere = &scene.CreateObject("Screen 360").AddComponent<engine::MeshRenderer>();
        flat->setMaterials({ std::make_shared<engine::Material>() });
        sphere->setMaterials({ std::make_shared<engine::Material>() });
        auto& hook = scene.CreateObject("Hook").AddComponent<podium::ShownPictureTestHook>();
        hook.file = file;
        hook.flatScreen = engine::Ref<engine::MeshRenderer>(*flat);
        hook.sphereScreen = engine::Ref<engine::MeshRenderer>(*sphere);
    });
    app.RunFrames(2); // no picture yet: nothing noted

    auto picture = engine::Texture::Create(4, 2);
    flat->material()->setTexture(picture);
    app.RunFrames(3); // noted once, not once per frame
    picture->MarkChanged();
    app.StepFrame(); // new pixels in the same texture
    flat->setEnabled(false);
    app.StepFrame(); // taken off the screen
    flat->setEnabled(true);
    app.StepFrame(); // back on: shown anew
    sphere->material()->setTexture(engine::Texture::Create(8, 4));
    app.StepFrame();
    sphere->material()->setTexture(engine::Texture::Create(0, 0));
    app.StepFrame(); // an empty texture shows nothing

    const auto lines = Lines(file);
    ASSERT_THAT(lines,
        ElementsAre(MatchesRegex("shown flat frame [0-9]+ at [0-9]+\\.[0-9]{6} 4x2"),
            MatchesRegex("shown flat frame [0-9]+ at [0-9.]+ 4x2"),
            MatchesRegex("shown flat frame [0-9]+ at [0-9.]+ 4x2"),
            MatchesRegex("shown 360 frame [0-9]+ at [0-9.]+ 8x4")));
    // Frame numbers and times move on line by line.
    long lastFrame = -1;
    double lastTime = 0.0;
    for (const auto& line : lines) {
        long frame = 0;
        double time = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "shown %*s frame %ld at %lf", &frame, &time), 2) << line;
        EXPECT_GT(frame, lastFrame);
        EXPECT_GE(time, lastTime);
        lastFrame = frame;
        lastTime = time;
    }
}

} // namespace

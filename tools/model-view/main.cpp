// podium-model-view: the app's main scene in a window with one model file loaded into its model view,
// the way the content player loads a model entry: deciphered with its key text when one is given.
//
//     podium-model-view MODEL_FILE [--meta KEY_TEXT --master-key-file PATH] [--ar] [--screenshot FILE --frames N]
//
// --ar switches the AR stand-in's support on: a simulated floor plane appears once the AR view opens.
// The presenter's link listens on loopback only and announces nothing.
#include "content/model/ContentItem.h"
#include "content/crypto/Cryptor.h"
#include "engine/backend/assimp/AssimpImporter.h"
#include "engine/backend/sdl/Desktop.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "foundation/ThreadDispatcher.h"
#include "playback/FullscreenHandler.h"
#include "playback/ModelManager.h"
#include "scene/MainScene.h"
#include "toolkit/UiCanvas.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

struct Arguments {
    std::string model;
    std::string meta;
    std::string masterKeyFile;
};

// Loads the model once the scene has started, and reports how the load ended on stdout.
class ModelViewLoader : public engine::Cloneable<ModelViewLoader> {
public:
    Arguments arguments;

protected:
    void OnStart() override
    {
        auto* view = engine::FindFirst<podium::ModelManager>(engine::Inactive::Include);
        if (!view) {
            std::cerr << "podium-model-view: the scene has no model view\n";
            return;
        }
        // The app shows the model view's picture in the session's media area; with no playlist open here,
        // it goes back to the top of the model view's own panel.
        auto* fullscreen = engine::FindFirst<podium::FullscreenHandler>(engine::Inactive::Include);
        for (auto* panel : engine::FindAll<podium::UiCanvas>(engine::Inactive::Include)) {
            if (panel->sceneObject().name() != "ContentScreen")
                continue;
            if (auto* place = fullscreen ? fullscreen->rectParentDef.get() : nullptr)
                place->SetParent(&panel->transform(), engine::KeepWorld::No);
            panel->Show();
        }
        auto item = std::make_shared<podium::ContentItem>(podium::ContentType::Model);
        item->model()->rotationX = -15.0f;
        item->model()->rotationY = 30.0f;
        item->model()->scale = 0.8f;
        if (!arguments.meta.empty())
            item->model()->meta = arguments.meta;
        view->Load(
            item, arguments.model, !arguments.meta.empty(), {},
            [](engine::SceneObject& model) { std::cout << "podium-model-view: showing " << model.name() << "\n"; },
            [](const std::string& error) { std::cout << "podium-model-view: failed: " << error << "\n"; });
    }
};

} // namespace

int main(int argc, char** argv)
{
    engine::desktop::DesktopApp app;
    app.windowTitle = "Podium";
    app.config.appName = "podium";
    const auto options = engine::desktop::DesktopOptions::Parse(argc, argv);
    Arguments arguments;
    for (size_t index = 0; index < options.rest.size(); ++index) {
        const std::string& argument = options.rest[index];
        const bool hasValue = index + 1 < options.rest.size();
        if (argument == "--meta" && hasValue)
            arguments.meta = options.rest[++index];
        else if (argument == "--ar")
            app.config.features["ar.supported"] = true;
        else if (argument == "--master-key-file" && hasValue)
            arguments.masterKeyFile = options.rest[++index];
        else if (arguments.model.empty() && !argument.starts_with("--"))
            arguments.model = argument;
        else {
            std::cerr << "usage: podium-model-view MODEL_FILE [--meta KEY_TEXT --master-key-file PATH] [--ar]\n";
            return 2;
        }
    }
    if (arguments.model.empty()) {
        std::cerr << "usage: podium-model-view MODEL_FILE [--meta KEY_TEXT --master-key-file PATH] [--ar]\n";
        return 2;
    }
    if (!arguments.masterKeyFile.empty()) {
        std::ifstream file(arguments.masterKeyFile);
        std::stringstream text;
        text << file.rdbuf();
        std::string key = text.str();
        while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
            key.pop_back();
        if (!podium::Cryptor::SetMasterKeyText(key)) {
            std::cerr << "podium-model-view: the master key file holds no key\n";
            return 2;
        }
    }
    app.setup = [](engine::Engine& engine) {
        podium::ThreadDispatcher::RegisterStartupHook(engine);
        engine::AssimpImporter::Install();
    };
    app.firstSceneBuilder = [arguments](engine::Scene& scene) {
        podium::MainScene::LinkSettings link;
        link.port = 0;
        link.announce = false;
        link.bindAddress = "127.0.0.1";
        podium::MainScene::Build(scene, link);
        scene.CreateObject("ModelViewLoader").AddComponent<ModelViewLoader>().arguments = arguments;
    };
    return engine::desktop::RunDesktop(std::move(app), argc, argv);
}

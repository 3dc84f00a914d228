#include "foundation/SceneAutoLoader.h"

#include "engine/core/Scene.h"

namespace podium {

void SceneAutoLoader::OnStart()
{
    // A routine on this component: if the object goes before the frame is over, nothing is loaded.
    StartRoutine(LoadAfterOneFrame(scene));
}

engine::Routine SceneAutoLoader::LoadAfterOneFrame(std::string sceneName)
{
    co_await engine::WaitFrames(1);
    engine::LoadScene(std::move(sceneName));
}

} // namespace podium

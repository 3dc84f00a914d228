#include "content/stores/Initializer.h"

#include "content/cache/Cache.h"
#include "content/stores/ContentDB.h"
#include "content/server/ContentServer.h"
#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "foundation/Log.h"

namespace podium {

void Initializer::OnCreate()
{
    if (auto* engine = engine::Engine::instance())
        engine->setTargetFrameRate(TargetFrameRate);
    engine::Screen::setSleepTimeout(engine::Screen::NeverSleep);
    Log::setLevel(Log::Level::Debug);
    // References between catalogue records resolve through the stores from the first read on.
    ContentDB::InstallResolver();
    // A failure here is the engine's to report: the steps above have run either way.
    Cache::Init();
}

void Initializer::OnDestroy()
{
    ContentServer::AbortAll();
}

} // namespace podium

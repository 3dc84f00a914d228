#include "engine/media/Media.h"

#include "engine/core/Engine.h"
#include "engine/core/Thread.h"
#include "engine/media/FakeMediaPlayer.h"

namespace engine {

namespace {

struct MediaState {
    Media::PlayerFactory factory;
    // The engine the factory was installed for: a later engine starts without it.
    Engine* engine { nullptr };
};

MediaState& State()
{
    static MediaState state;
    return state;
}

} // namespace

std::unique_ptr<MediaPlayer> Media::CreatePlayer(const std::string& name)
{
    if (!CheckMainThread("Media::CreatePlayer"))
        return nullptr;
    MediaState& state = State();
    if (state.factory && state.engine == Engine::instance()) {
        if (auto player = state.factory(name))
            return player;
    }
    return std::make_unique<FakeMediaPlayer>(name);
}

void Media::SetPlayerFactory(PlayerFactory factory)
{
    if (!CheckMainThread("Media::SetPlayerFactory"))
        return;
    MediaState& state = State();
    state.factory = std::move(factory);
    state.engine = Engine::instance();
    if (state.engine && state.factory) {
        state.engine->AddShutdownHook([engine = state.engine] {
            if (State().engine == engine)
                State() = MediaState {};
        });
    }
}

bool Media::hasPlayerFactory()
{
    const MediaState& state = State();
    return state.factory && state.engine == Engine::instance();
}

} // namespace engine

/*
 * Picks where a player comes from, trying three sources in order: the factory installed for the
 * current engine, the process-wide fallback, and a stub that plays nothing. A factory that returns
 * null passes the request on to the next source. The first factory is checked against the current
 * engine at each use and cleared by a shutdown hook, while the fallback is tied to no engine.
 */
#include "engine/media/Media.h"

#include "engine/core/Engine.h"
#include "engine/core/Thread.h"
#include "engine/core/LogSink.h"
#include "engine/media/MediaPlayer.h"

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

// Built on first use, so it can be set even while other static objects are still being
// initialized.
Media::PlayerFactory& Fallback()
{
    static Media::PlayerFactory fallback;
    return fallback;
}

// A player with no back end behind it: it decodes nothing, and media it accepts fails to load.
class UnavailablePlayer final : public MediaPlayer {
public:
    using MediaPlayer::MediaPlayer;

    double currentTime() const override { return 0.0; }
    double duration() const override { return 0.0; }
    int32_t videoWidth() const override { return 0; }
    int32_t videoHeight() const override { return 0; }
    bool isPlaying() const override { return false; }
    bool canPlay() const override { return false; }
    bool isOpen() const override { return _open; }

protected:
    void DoOpen(const MediaSource& source, bool, MediaMailbox mailbox) override
    {
        // The open counts as accepted and the failure follows through the mailbox, so listeners
        // handle it like a back end that fails later.
        _open = true;
        LogSink::Warning("[Media] No media back end: [" + source.location + "] is not played");
        mailbox.PostEvent({ MediaEventType::Error, MediaErrorCode::LoadFailed, 0, 0 });
    }
    void DoClose() override { _open = false; }
    void DoPlay() override { }
    void DoPause() override { }
    void DoStop() override { }
    void DoSeek(double, SeekMode) override { }

private:
    bool _open { false };
};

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
    if (const auto& fallback = Fallback()) {
        if (auto player = fallback(name))
            return player;
    }
    return std::make_unique<UnavailablePlayer>(name);
}

void Media::SetFallbackFactory(PlayerFactory factory)
{
    Fallback() = std::move(factory);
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
            // Compares engines so that a hook left by one engine cannot clear a factory installed
            // since for another.
            if (State().engine == engine)
                State() = MediaState {};
        });
    }
}

// The fallback does not count: this can be false while CreatePlayer still gets working players
// from it.
bool Media::hasPlayerFactory()
{
    const MediaState& state = State();
    return state.factory && state.engine == Engine::instance();
}

} // namespace engine

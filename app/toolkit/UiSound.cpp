#include "toolkit/UiSound.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "foundation/Log.h"

namespace podium {

namespace {

struct SoundState {
    std::shared_ptr<UiSound::Player> player;
    bool warnedNoPlayer { false };
    bool warnedNoListener { false };
};

SoundState& State()
{
    static SoundState state;
    return state;
}

constexpr float ListenerOffset = 0.01f;
constexpr float NearlySamePoint = 0.00001f;

} // namespace

void UiSound::SetPlayer(std::shared_ptr<Player> player)
{
    State().player = std::move(player);
}

UiSound::Player* UiSound::player()
{
    return State().player.get();
}

void UiSound::PlayOneShot(const UiSoundClipPtr& clip, const engine::Ref<engine::Transform>& listener,
    engine::Vec3 sourcePosition, float volume)
{
    if (!clip)
        return;
    SoundState& state = State();
    if (!state.player) {
        if (!state.warnedNoPlayer && Log::canWarning)
            Log::Warning("[UiSound] No one-shot player installed: control sounds are not played");
        state.warnedNoPlayer = true;
        return;
    }
    engine::Transform* heard = listener.get();
    if (!heard) {
        if (!state.warnedNoListener && Log::canWarning)
            Log::Warning("[UiSound] No audio listener in the scene: control sounds play unpositioned");
        state.warnedNoListener = true;
        state.player->PlayOneShotAt(*clip, sourcePosition, volume);
        return;
    }
    const engine::Vec3 listenerPosition = heard->position();
    const engine::Vec3 toSource = sourcePosition - listenerPosition;
    engine::Vec3 point = listenerPosition;
    if (Length(toSource) >= NearlySamePoint)
        point = listenerPosition + Normalized(toSource) * ListenerOffset;
    state.player->PlayOneShotAt(*clip, point, volume);
}

engine::Ref<engine::Transform> UiSound::FindListener()
{
    auto* listener = engine::FindFirst<UiAudioListener>();
    if (!listener)
        return {};
    return engine::Ref<engine::Transform>(listener->transform());
}

void UiSound::ResetForTesting()
{
    State() = SoundState {};
}

} // namespace podium

/*
 * Routes a one-shot either to the installed mixer or into a list that tests read back. Both sit in
 * one process-wide state, beside the engine that was current when the mixer was set. The mixer
 * counts only while that same engine is current, so under a later engine calls are recorded until
 * SetMixer runs again.
 */
#include "engine/media/Audio.h"

#include "engine/core/Engine.h"
#include "engine/core/Thread.h"
#include "engine/media/AudioMixer.h"

#include <algorithm>

namespace engine {

namespace {

struct AudioState {
    std::shared_ptr<AudioMixer> mixer;
    Engine* engine { nullptr };
    std::vector<Audio::OneShot> recorded;
};

AudioState& State()
{
    static AudioState state;
    return state;
}

} // namespace

void Audio::PlayOneShotAt(std::shared_ptr<const SoundClip> clip, Vec3 point, float volume)
{
    if (!CheckMainThread("Audio::PlayOneShotAt") || !clip)
        return;
    // Clamped before the branch, so a record holds what a mixer would have been given: 1.5 is
    // recorded as 1.0.
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (auto current = mixer()) {
        current->PlayOneShot(std::move(clip), volume);
        return;
    }
    State().recorded.push_back({ std::move(clip), point, volume });
}

void Audio::SetMixer(std::shared_ptr<AudioMixer> mixer)
{
    if (!CheckMainThread("Audio::SetMixer"))
        return;
    AudioState& state = State();
    state.mixer = std::move(mixer);
    state.engine = Engine::instance();
    if (state.engine && state.mixer) {
        state.engine->AddShutdownHook([engine = state.engine] {
            // By now SetMixer may have run for another engine; the check keeps this hook from
            // dropping that engine's mixer.
            if (State().engine == engine) {
                State().mixer.reset();
                State().engine = nullptr;
            }
        });
    }
}

std::shared_ptr<AudioMixer> Audio::mixer()
{
    const AudioState& state = State();
    if (state.engine != Engine::instance())
        return nullptr;
    return state.mixer;
}

const std::vector<Audio::OneShot>& Audio::recordedOneShots()
{
    return State().recorded;
}

void Audio::ResetForTesting()
{
    State() = AudioState {};
}

} // namespace engine

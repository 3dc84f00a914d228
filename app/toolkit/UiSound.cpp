#include "toolkit/UiSound.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/media/Audio.h"
#include "engine/media/SoundListener.h"
#include "foundation/Log.h"

namespace podium {

namespace {

constexpr float ListenerOffset = 0.01f;
constexpr float NearlySamePoint = 0.00001f;

bool& WarnedNoListener()
{
    static bool warned = false;
    return warned;
}

// The last search's answer and the frame it was made in. A list of rows creates hundreds of buttons in
// one frame, each asking for the listener; the scene is searched once per frame instead of per button.
struct ListenerSearch {
    int64_t frame { -1 };
    engine::Ref<engine::Transform> found;
};

ListenerSearch& LastSearch()
{
    static ListenerSearch search;
    return search;
}

} // namespace

void UiSound::PlayOneShot(const UiSoundClipPtr& clip, const engine::Ref<engine::Transform>& listener,
    engine::Vec3 sourcePosition, float volume)
{
    if (!clip)
        return;
    engine::Transform* heard = listener.get();
    if (!heard) {
        if (!WarnedNoListener() && Log::canWarning)
            Log::Warning("[UiSound] No audio listener in the scene: control sounds play unpositioned");
        WarnedNoListener() = true;
        engine::Audio::PlayOneShotAt(clip, sourcePosition, volume);
        return;
    }
    const engine::Vec3 listenerPosition = heard->position();
    const engine::Vec3 toSource = sourcePosition - listenerPosition;
    engine::Vec3 point = listenerPosition;
    if (Length(toSource) >= NearlySamePoint)
        point = listenerPosition + Normalized(toSource) * ListenerOffset;
    engine::Audio::PlayOneShotAt(clip, point, volume);
}

engine::Ref<engine::Transform> UiSound::FindListener()
{
    ListenerSearch& search = LastSearch();
    const int64_t frame = engine::Time::frameCount();
    if (search.frame == frame)
        return search.found;
    auto* listener = engine::FindFirst<engine::SoundListener>();
    search.frame = frame;
    search.found = listener ? engine::Ref<engine::Transform>(listener->transform()) : engine::Ref<engine::Transform> {};
    return search.found;
}

void UiSound::ResetForTesting()
{
    WarnedNoListener() = false;
    LastSearch() = ListenerSearch {};
}

} // namespace podium

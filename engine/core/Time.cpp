/*
 * Static accessors that forward to fields of the current World, so Time holds no state of its own.
 * Each getter looks the World up afresh and falls back when no Engine exists: 0 for times, deltas
 * and the frame count, 1 for the time scale.
 */
#include "engine/core/Time.h"

#include "engine/core/LogSink.h"
#include "engine/core/detail/World.h"

namespace engine {

double Time::gameTime()
{
    auto* world = detail::TryWorld();
    return world ? world->gameTime : 0.0;
}

float Time::gameDelta()
{
    auto* world = detail::TryWorld();
    return world ? world->gameDelta : 0.0f;
}

double Time::unscaledTime()
{
    auto* world = detail::TryWorld();
    return world ? world->unscaledTime : 0.0;
}

float Time::unscaledDelta()
{
    auto* world = detail::TryWorld();
    return world ? world->unscaledDelta : 0.0f;
}

double Time::realTime()
{
    auto* world = detail::TryWorld();
    return world ? world->realTime() : 0.0;
}

int64_t Time::frameCount()
{
    auto* world = detail::TryWorld();
    return world ? world->frameCount : 0;
}

float Time::timeScale()
{
    auto* world = detail::TryWorld();
    return world ? world->timeScale : 1.0f;
}

void Time::setTimeScale(float scale)
{
    auto* world = detail::TryWorld();
    if (!world)
        return;
    // The negated test also catches NaN, for which scale >= 0 is false.
    if (!(scale >= 0.0f)) {
        LogSink::Warning("[Time] a negative time scale is taken as 0");
        scale = 0.0f;
    }
    world->timeScale = scale;
}

} // namespace engine

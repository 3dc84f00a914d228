#pragma once

#include "foundation/SmartEvent.h"
#include "foundation/ThreadDispatcher.h"

#include <memory>
#include <tuple>

namespace podium {

// A channel that may be sent from any thread: a Send off the main thread is carried over with
// ThreadDispatcher::RunOnMainThread (kept while the app is paused) and runs there next frame, so the
// bus stays main-thread only and its listeners never run on a worker. A Send on the main thread runs
// at once. Listen stays main-thread only. Arguments are copied for the crossing.
template <typename... Args> class MainThreadSmartEvent : public SmartEvent<Args...> {
public:
    void Send(const Args&... args)
    {
        if (ThreadDispatcher::IsMainThread()) {
            SmartEvent<Args...>::Send(args...);
            return;
        }
        ThreadDispatcher::RunOnMainThread(
            [this, alive = this->channelLiveness(), values = std::make_tuple(args...)] {
                if (alive.expired())
                    return; // The channel went away while the value was on its way.
                std::apply(
                    [this](const auto&... unpacked) { SmartEvent<Args...>::Send(unpacked...); }, values);
            },
            /*addIfAppPaused=*/true);
    }
};

} // namespace podium

#include "engine/core/Inbox.h"

#include "engine/core/detail/World.h"

namespace engine {

void Inbox::Post(Ref<Object> target, std::function<void()> action)
{
    auto* world = detail::TryWorld();
    if (!world || !action)
        return;
    const std::lock_guard guard(world->inboxLock);
    world->inbox.emplace_back(std::move(target), std::move(action));
}

size_t Inbox::pendingCount()
{
    auto* world = detail::TryWorld();
    if (!world)
        return 0;
    const std::lock_guard guard(world->inboxLock);
    return world->inbox.size();
}

} // namespace engine

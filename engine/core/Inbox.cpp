/*
 * Queues actions for the main thread under one lock, which also covers the world lookup; without a
 * world, posts are dropped and the count is zero.
 */
#include "engine/core/Inbox.h"

#include "engine/core/detail/World.h"

namespace engine {

namespace detail {

std::mutex& InboxLock()
{
    // Never destroyed, so it outlasts static destructors.
    static auto* lock = new std::mutex;
    return *lock;
}

} // namespace detail

void Inbox::Post(Ref<Object> target, std::function<void()> action)
{
    if (!action)
        return;
    const std::lock_guard guard(detail::InboxLock());
    auto* world = detail::TryWorld();
    if (!world)
        return;
    world->inbox.emplace_back(std::move(target), std::move(action));
}

size_t Inbox::pendingCount()
{
    const std::lock_guard guard(detail::InboxLock());
    auto* world = detail::TryWorld();
    return world ? world->inbox.size() : 0;
}

} // namespace engine

#pragma once

#include <string_view>

namespace engine {

// The main thread is the one that constructed the Engine (before any, the one that started the
// process). Safe from any thread.
bool IsMainThread();

// For the easily misused entry points: true on the main thread; elsewhere logs an Error naming the
// operation and returns false, and the caller does nothing.
bool CheckMainThread(std::string_view operation);

} // namespace engine

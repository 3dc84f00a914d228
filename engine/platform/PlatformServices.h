#pragma once

namespace engine {

struct EngineConfig;

// Starts and resets every platform service in one place, for the back ends and the test fixture:
// App (data directory, preferences, encrypted store), the screen's size from the configured window,
// its phase-0 step, and the UI layer's screen size, which follows the screen's from then on. Start
// needs the running Engine. Main thread only.
namespace PlatformServices {

bool Start(const EngineConfig& config);
// Clean shutdown: saves the preferences.
void Stop();
// Every platform facility back to its state at process start, without saving.
void ResetForTesting();

} // namespace PlatformServices

} // namespace engine

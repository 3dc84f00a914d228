#pragma once

namespace engine::testing {

// Puts every process-wide holder of the engine back to its state at start: input and gestures, audio,
// the render, tween and UI hooks, pending render events, and the platform services with the
// preferences. Call it with no Engine alive; state that belongs to one engine (the AR tracker, the
// model importer, media players) starts afresh with the next engine by itself.
void ResetEngineStatics();

} // namespace engine::testing

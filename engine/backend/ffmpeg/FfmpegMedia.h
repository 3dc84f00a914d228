#pragma once

namespace engine::ffmpeg {

// Makes FFmpeg the active media back end: Media::CreatePlayer gives FfmpegMediaPlayers and one-shots
// play on the shared SDL audio device. Call on the main thread once the Engine exists (main() does);
// it lasts as long as that Engine. FFmpeg's own errors go to the engine's log.
void InstallMediaBackend();

} // namespace engine::ffmpeg

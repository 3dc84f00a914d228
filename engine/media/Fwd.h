#pragma once

#include <cstdint>

// The sound and video components and clips, declared for headers that only point to them or take them
// by reference; their own headers define them.

namespace engine {

class AudioClip;
class AudioSource;
class MediaPlayer;
class SoundClip;
class SoundListener;
class VideoPlayer;
class VideoSurface;
enum class AudioType : int32_t;

} // namespace engine

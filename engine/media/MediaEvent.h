#pragma once

#include <cstdint>

namespace engine {

enum class MediaEventType : int32_t {
    MetadataReady,
    FirstFrameReady,
    Started,
    Paused,
    Unpaused,
    Finished,
    Error,
    ResolutionChanged,
};

// Why media failed. Every event carries a code (None unless it is an Error), so a listener can always
// show Name(code).
enum class MediaErrorCode : int32_t {
    None,
    LoadFailed,
    NetworkFailed,
    UnsupportedFormat,
    DecodeFailed,
    DecryptionFailed,
};

const char* Name(MediaEventType type);
const char* Name(MediaErrorCode code);

// What a player reports, delivered at phase 0 of the frame after it happened. The size is set for
// FirstFrameReady and ResolutionChanged.
struct MediaEvent {
    MediaEventType type { MediaEventType::MetadataReady };
    MediaErrorCode code { MediaErrorCode::None };
    int32_t width { 0 };
    int32_t height { 0 };
};

} // namespace engine

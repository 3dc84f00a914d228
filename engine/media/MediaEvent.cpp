/*
 * Gives event types and error codes a readable name as a string literal, which the caller must not
 * free. The switches have no default, so a compiler can warn about an enumerator without a case,
 * and a value outside the enum ends at "Unknown".
 */
#include "engine/media/MediaEvent.h"

namespace engine {

const char* Name(MediaEventType type)
{
    switch (type) {
    case MediaEventType::MetadataReady:
        return "MetadataReady";
    case MediaEventType::FirstFrameReady:
        return "FirstFrameReady";
    case MediaEventType::Started:
        return "Started";
    case MediaEventType::Paused:
        return "Paused";
    case MediaEventType::Unpaused:
        return "Unpaused";
    case MediaEventType::Finished:
        return "Finished";
    case MediaEventType::Error:
        return "Error";
    case MediaEventType::ResolutionChanged:
        return "ResolutionChanged";
    }
    return "Unknown";
}

// AudioClipRequest copies this text into its error, so changing a string changes what its callers
// read.
const char* Name(MediaErrorCode code)
{
    switch (code) {
    case MediaErrorCode::None:
        return "None";
    case MediaErrorCode::LoadFailed:
        return "LoadFailed";
    case MediaErrorCode::NetworkFailed:
        return "NetworkFailed";
    case MediaErrorCode::UnsupportedFormat:
        return "UnsupportedFormat";
    case MediaErrorCode::DecodeFailed:
        return "DecodeFailed";
    case MediaErrorCode::DecryptionFailed:
        return "DecryptionFailed";
    }
    return "Unknown";
}

} // namespace engine

#pragma once

#include <cstdint>

namespace podium {

// Language codes of content texts and of the interface.
struct Language {
    static constexpr const char* RU = "ru";
    static constexpr const char* EN = "en";
    static constexpr const char* CN = "cn";
};

// Part of the app's data vocabulary; nothing in the app reads or writes these yet.
enum class ServerMode : int32_t { Unknown = 0, Web = 1, Local = 2 };
enum class PlayerStatus : int32_t {
    Unknown = 0,
    Synchronizing = 1,
    Synchronized = 2,
    SynchronizationFailed = 3
};
enum class XrSdk : int32_t { NONE = 0, Pico = 1, OpenXR = 2, Vive = 3, Cardboard = 4 };
enum class HeadsetModel : int32_t {
    UNKNOWN = 0,
    ANY = 1,
    Pico = 2,
    Oculus = 3,
    Pancake = 4,
    Vive = 5,
    Cardboard = 6
};

} // namespace podium

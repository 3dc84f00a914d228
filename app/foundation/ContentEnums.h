#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace podium {

// The small enumerations shared by the content model, the stores, the link and playback. Values are
// fixed; a value read from outside that is not listed is kept as it is (an enum class holds any int32).

enum class ContentType : int32_t {
    NONE = -1,
    Image = 0,
    Video = 1,
    Audio = 2,
    App = 3,
    Quiz = 4,
    Model = 5,
    Slideshow = 6
};
enum class VisualMode : int32_t { NONE = -1, Flat = 0, Sphere = 1 };
enum class StereoMode : int32_t { NONE = -1, Mono = 0, TB = 1, LR = 2 };
enum class VideoQuality : int32_t { Low = 0, High = 1, COUNT = 2 };
enum class ImageUsage : int32_t { NONE = -1, Content = 0, Cover = 1, Pause = 2, Environment = 3 };
enum class EntityType : int32_t { NONE = -1, Content = 0, Playlist = 1 };
enum class PlaylistType : int32_t {
    Mixed = 0,
    Video = 1,
    Slideshow = 2,
    Quiz = 3,
    Model = 4,
    App = 5,
    COUNT = 6
};
enum class PlaylistStatus : int32_t { NONE = -1, Editing = 0, Published = 1 };
enum class SystemEventType : int32_t {
    ContentPlay = 300,
    ContentStop = 301,
    BalanceIncrease = 400,
    BalanceDecrease = 401
};

// The names under which an enumeration travels in JSON, written exactly as declared ("NONE", "TB").
template <typename E> struct EnumNames;

#define PODIUM_ENUM_NAME(E, value)                                                                           \
    std::pair                                                                                                \
    {                                                                                                        \
        E::value, std::string_view(#value)                                                                   \
    }

template <> struct EnumNames<ContentType> {
    static constexpr std::array table { PODIUM_ENUM_NAME(ContentType, NONE),
        PODIUM_ENUM_NAME(ContentType, Image), PODIUM_ENUM_NAME(ContentType, Video),
        PODIUM_ENUM_NAME(ContentType, Audio), PODIUM_ENUM_NAME(ContentType, App),
        PODIUM_ENUM_NAME(ContentType, Quiz), PODIUM_ENUM_NAME(ContentType, Model),
        PODIUM_ENUM_NAME(ContentType, Slideshow) };
};
template <> struct EnumNames<VisualMode> {
    static constexpr std::array table { PODIUM_ENUM_NAME(VisualMode, NONE),
        PODIUM_ENUM_NAME(VisualMode, Flat), PODIUM_ENUM_NAME(VisualMode, Sphere) };
};
template <> struct EnumNames<StereoMode> {
    static constexpr std::array table { PODIUM_ENUM_NAME(StereoMode, NONE),
        PODIUM_ENUM_NAME(StereoMode, Mono), PODIUM_ENUM_NAME(StereoMode, TB),
        PODIUM_ENUM_NAME(StereoMode, LR) };
};
template <> struct EnumNames<VideoQuality> {
    static constexpr std::array table { PODIUM_ENUM_NAME(VideoQuality, Low),
        PODIUM_ENUM_NAME(VideoQuality, High), PODIUM_ENUM_NAME(VideoQuality, COUNT) };
};
template <> struct EnumNames<ImageUsage> {
    static constexpr std::array table { PODIUM_ENUM_NAME(ImageUsage, NONE),
        PODIUM_ENUM_NAME(ImageUsage, Content), PODIUM_ENUM_NAME(ImageUsage, Cover),
        PODIUM_ENUM_NAME(ImageUsage, Pause), PODIUM_ENUM_NAME(ImageUsage, Environment) };
};
template <> struct EnumNames<EntityType> {
    static constexpr std::array table { PODIUM_ENUM_NAME(EntityType, NONE),
        PODIUM_ENUM_NAME(EntityType, Content), PODIUM_ENUM_NAME(EntityType, Playlist) };
};
template <> struct EnumNames<PlaylistType> {
    static constexpr std::array table { PODIUM_ENUM_NAME(PlaylistType, Mixed),
        PODIUM_ENUM_NAME(PlaylistType, Video), PODIUM_ENUM_NAME(PlaylistType, Slideshow),
        PODIUM_ENUM_NAME(PlaylistType, Quiz), PODIUM_ENUM_NAME(PlaylistType, Model),
        PODIUM_ENUM_NAME(PlaylistType, App), PODIUM_ENUM_NAME(PlaylistType, COUNT) };
};
template <> struct EnumNames<PlaylistStatus> {
    static constexpr std::array table { PODIUM_ENUM_NAME(PlaylistStatus, NONE),
        PODIUM_ENUM_NAME(PlaylistStatus, Editing), PODIUM_ENUM_NAME(PlaylistStatus, Published) };
};
template <> struct EnumNames<SystemEventType> {
    static constexpr std::array table { PODIUM_ENUM_NAME(SystemEventType, ContentPlay),
        PODIUM_ENUM_NAME(SystemEventType, ContentStop), PODIUM_ENUM_NAME(SystemEventType, BalanceIncrease),
        PODIUM_ENUM_NAME(SystemEventType, BalanceDecrease) };
};

#undef PODIUM_ENUM_NAME

// The declared name of `value`; nullopt for a value outside the declared set.
template <typename E> constexpr std::optional<std::string_view> EnumName(E value)
{
    for (const auto& [member, name] : EnumNames<E>::table) {
        if (member == value)
            return name;
    }
    return std::nullopt;
}

// The member declared as `name` (exact, case-sensitive); nullopt for any other text.
template <typename E> constexpr std::optional<E> EnumFromName(std::string_view name)
{
    for (const auto& [member, memberName] : EnumNames<E>::table) {
        if (memberName == name)
            return member;
    }
    return std::nullopt;
}

} // namespace podium

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace podium {

// The small enumerations shared by the content model, the stores, the link and playback. Values are
// fixed; a value read from outside that is not listed is kept as it is (an enum class holds any int32).

// The names under which an enumeration travels in JSON, written exactly as declared ("NONE", "TB").
template <typename E> struct EnumNames;

namespace detail {

constexpr std::string_view Trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

constexpr int32_t ParseValue(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty())
        throw "an enumeration member's value must be a whole number";
    int32_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            throw "an enumeration member's value must be a whole number";
        value = value * 10 + (digit - '0');
    }
    return negative ? -value : value;
}

constexpr size_t CountMembers(std::string_view members)
{
    size_t count = 1;
    for (const char c : members)
        count += c == ',' ? 1 : 0;
    return count;
}

// The table of a member list as written in the declaration ("NONE = -1, Flat = 0"); a member
// without a value follows the one before it, as in the language.
template <typename E, size_t Count>
constexpr std::array<std::pair<E, std::string_view>, Count> Parse(std::string_view members)
{
    std::array<std::pair<E, std::string_view>, Count> table {};
    int32_t next = 0;
    for (auto& entry : table) {
        const size_t comma = members.find(',');
        const std::string_view member = members.substr(0, comma);
        members = comma == std::string_view::npos ? std::string_view() : members.substr(comma + 1);
        const size_t equals = member.find('=');
        if (equals != std::string_view::npos)
            next = ParseValue(Trim(member.substr(equals + 1)));
        entry = { static_cast<E>(next), Trim(member.substr(0, equals)) };
        ++next;
    }
    return table;
}

} // namespace detail

// Declares `enum class E : int32_t` with the members as written and its EnumNames table from the same
// list, so each member's name is written once.
#define PODIUM_NAMED_ENUM(E, ...)                                                                            \
    enum class E : int32_t { __VA_ARGS__ };                                                                  \
    template <> struct EnumNames<E> {                                                                        \
        static constexpr auto table = detail::Parse<E, detail::CountMembers(#__VA_ARGS__)>(#__VA_ARGS__);    \
    }

PODIUM_NAMED_ENUM(
    ContentType, NONE = -1, Image = 0, Video = 1, Audio = 2, App = 3, Quiz = 4, Model = 5, Slideshow = 6);
PODIUM_NAMED_ENUM(VisualMode, NONE = -1, Flat = 0, Sphere = 1);
PODIUM_NAMED_ENUM(StereoMode, NONE = -1, Mono = 0, TB = 1, LR = 2);
PODIUM_NAMED_ENUM(VideoQuality, Low = 0, High = 1, COUNT = 2);
PODIUM_NAMED_ENUM(ImageUsage, NONE = -1, Content = 0, Cover = 1, Pause = 2, Environment = 3);
PODIUM_NAMED_ENUM(EntityType, NONE = -1, Content = 0, Playlist = 1);
PODIUM_NAMED_ENUM(PlaylistType, Mixed = 0, Video = 1, Slideshow = 2, Quiz = 3, Model = 4, App = 5, COUNT = 6);
PODIUM_NAMED_ENUM(PlaylistStatus, NONE = -1, Editing = 0, Published = 1);
PODIUM_NAMED_ENUM(
    SystemEventType, ContentPlay = 300, ContentStop = 301, BalanceIncrease = 400, BalanceDecrease = 401);

#undef PODIUM_NAMED_ENUM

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

/*
 * Turns bytes into Base64 text three at a time, and text back into bytes four characters at a
 * time, by way of a 24-bit group held in a 32-bit integer. Encode looks up each 6-bit slice in the
 * alphabet; Decode uses a reverse table built from that same alphabet at compile time, so the two
 * directions cannot drift apart. One or two left-over bytes become a padded last group, and that
 * padding shortens what Decode emits for it.
 */
#include "engine/prefs/Base64.h"

#include <array>

namespace engine::Base64 {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t Invalid = -1;

constexpr std::array<int8_t, 256> MakeReverse()
{
    std::array<int8_t, 256> table {};
    // Zero is a real value, the one for 'A', so unused slots need a marker of their own before the
    // letters are entered.
    table.fill(Invalid);
    for (int index = 0; index < 64; ++index)
        table[static_cast<uint8_t>(Alphabet[index])] = static_cast<int8_t>(index);
    return table;
}

constexpr std::array<int8_t, 256> Reverse = MakeReverse();

} // namespace

std::string Encode(std::span<const uint8_t> bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        const uint32_t group
            = (uint32_t(bytes[index]) << 16) | (uint32_t(bytes[index + 1]) << 8) | bytes[index + 2];
        out.push_back(Alphabet[(group >> 18) & 63]);
        out.push_back(Alphabet[(group >> 12) & 63]);
        out.push_back(Alphabet[(group >> 6) & 63]);
        out.push_back(Alphabet[group & 63]);
    }
    const size_t rest = bytes.size() - index;
    if (rest == 0)
        return out;
    // The missing low bytes count as zero: the single byte 0x41 gives group 0x410000, slices 16
    // and 16, and the text "QQ==".
    uint32_t group = uint32_t(bytes[index]) << 16;
    if (rest == 2)
        group |= uint32_t(bytes[index + 1]) << 8;
    out.push_back(Alphabet[(group >> 18) & 63]);
    out.push_back(Alphabet[(group >> 12) & 63]);
    out.push_back(rest == 2 ? Alphabet[(group >> 6) & 63] : '=');
    out.push_back('=');
    return out;
}

std::string Encode(std::string_view bytes)
{
    return Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<uint8_t>> Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t index = 0; index < text.size(); index += 4) {
        const bool last = index + 4 == text.size();
        // Only the end of the last group counts as padding. An '=' anywhere else is looked up like
        // a letter, comes back Invalid and fails the whole text.
        int padding = 0;
        if (last && text[index + 3] == '=')
            padding = text[index + 2] == '=' ? 2 : 1;
        uint32_t group = 0;
        for (int offset = 0; offset < 4; ++offset) {
            int8_t value = 0;
            if (offset < 4 - padding) {
                value = Reverse[static_cast<uint8_t>(text[index + offset])];
                if (value == Invalid)
                    return std::nullopt;
            }
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        // Padding bits must be zero, or two different texts would decode to the same bytes.
        if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0))
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(group >> 16));
        if (padding < 2)
            out.push_back(static_cast<uint8_t>(group >> 8));
        if (padding < 1)
            out.push_back(static_cast<uint8_t>(group));
    }
    return out;
}

} // namespace engine::Base64

#pragma once

#include "engine/math/MathUtil.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A linear RGBA colour with float channels, nominally in [0, 1] (values outside are kept; they only
// clamp when turned into bytes). The default colour is transparent black.
struct Color {
    float r { 0.0f };
    float g { 0.0f };
    float b { 0.0f };
    float a { 0.0f };

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f)
        : r(r)
        , g(g)
        , b(b)
        , a(a)
    {
    }

    static constexpr Color White() { return { 1.0f, 1.0f, 1.0f, 1.0f }; }
    static constexpr Color Black() { return { 0.0f, 0.0f, 0.0f, 1.0f }; }
    static constexpr Color Clear() { return { 0.0f, 0.0f, 0.0f, 0.0f }; }
    static constexpr Color Red() { return { 1.0f, 0.0f, 0.0f, 1.0f }; }
    static constexpr Color Green() { return { 0.0f, 1.0f, 0.0f, 1.0f }; }
    static constexpr Color Blue() { return { 0.0f, 0.0f, 1.0f, 1.0f }; }
    static constexpr Color Yellow() { return { 1.0f, 1.0f, 0.0f, 1.0f }; }
    static constexpr Color Cyan() { return { 0.0f, 1.0f, 1.0f, 1.0f }; }
    static constexpr Color Magenta() { return { 1.0f, 0.0f, 1.0f, 1.0f }; }
    static constexpr Color Gray() { return { 0.5f, 0.5f, 0.5f, 1.0f }; }

    // From 8-bit channels (0..255).
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        return { r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f };
    }

    // Parses "#RRGGBB" (alpha 1) or "#RRGGBBAA", hex digits in either case; anything else, including a
    // missing '#', short forms, spaces or stray characters, gives nullopt.
    static std::optional<Color> FromHex(std::string_view text);

    // Six or eight upper-case hex digits, no '#': Color::Red().ToHexRGB() == "FF0000". Channels are
    // clamped to [0, 1] and rounded to the nearest byte.
    std::string ToHexRGB() const;
    std::string ToHexRGBA() const;

    constexpr Color withAlpha(float alpha) const { return { r, g, b, alpha }; }

    constexpr Color& operator+=(const Color& o) { return r += o.r, g += o.g, b += o.b, a += o.a, *this; }
    constexpr Color& operator-=(const Color& o) { return r -= o.r, g -= o.g, b -= o.b, a -= o.a, *this; }
    constexpr Color& operator*=(float s) { return r *= s, g *= s, b *= s, a *= s, *this; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

constexpr Color operator+(Color x, const Color& y)
{
    return x += y;
}
constexpr Color operator-(Color x, const Color& y)
{
    return x -= y;
}
constexpr Color operator*(Color x, float s)
{
    return x *= s;
}
constexpr Color operator*(float s, Color x)
{
    return x *= s;
}
// Channel-wise product (tinting).
constexpr Color operator*(const Color& x, const Color& y)
{
    return { x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a };
}

// t clamped to [0, 1].
constexpr Color Lerp(const Color& from, const Color& to, float t)
{
    t = Clamp01(t);
    return { from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
        from.a + (to.a - from.a) * t };
}
constexpr Color LerpUnclamped(const Color& from, const Color& to, float t)
{
    return { from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
        from.a + (to.a - from.a) * t };
}

bool ApproxEqual(const Color& x, const Color& y, float tolerance);

// A colour as four bytes (uploads, pixel data).
struct Color32 {
    uint8_t r { 0 };
    uint8_t g { 0 };
    uint8_t b { 0 };
    uint8_t a { 0 };

    // Clamped to [0, 1] and rounded to the nearest byte.
    static Color32 FromColor(const Color& color);
    constexpr Color ToColor() const { return Color::FromBytes(r, g, b, a); }

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

} // namespace engine

#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Fwd.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/physics/Fwd.h"
#include "engine/render/Fwd.h"
#include "engine/ui/Fwd.h"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <future>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// Anything that reports a vertical field of view (fovY(), degrees) and an aspect (w / h), as a camera does.
template <typename CameraT>
concept HasFieldOfView = requires(const CameraT& camera)
{
    {
        camera.fovY()
        } -> std::convertible_to<float>;
    {
        camera.aspect()
        } -> std::convertible_to<float>;
};

// Small utilities used across the app. Stateless; the ones that touch scene objects are main-thread
// only, the rest run on any thread.
class Helpers {
public:
    // --- Used by the app

    // A new identifier of 10 characters from [A-Za-z0-9], drawn from the system's secure random source.
    static std::string GetUid();

    // Places a flat object straight ahead of a camera at the origin (looking along +Z) so that its
    // local scale fills the view of the given vertical field of view (degrees) and aspect (w / h).
    static void FitObjectToFov(float verticalFieldOfView, float aspect, engine::Transform& transObject);
    // The same for an object whose bounds must fill the view: the distance also clears its depth.
    static void FitObjectToFov(float verticalFieldOfView, float aspect, engine::Transform& transObject,
        const engine::Bounds& bounds);

    // The same with a camera's vertical field of view (fovY(), degrees) and aspect().
    template <HasFieldOfView CameraT>
    static void FitObjectToFov(const CameraT& camera, engine::Transform& transObject)
    {
        FitObjectToFov(static_cast<float>(camera.fovY()), static_cast<float>(camera.aspect()), transObject);
    }
    template <HasFieldOfView CameraT>
    static void FitObjectToFov(
        const CameraT& camera, engine::Transform& transObject, const engine::Bounds& bounds)
    {
        FitObjectToFov(
            static_cast<float>(camera.fovY()), static_cast<float>(camera.aspect()), transObject, bounds);
    }

    // Casts into the physics scene through a UI rectangle that shows a camera's picture: the screen
    // point's place inside the rectangle (0 to 1 on each axis) becomes that camera's viewport ray. False
    // when the point cannot be mapped onto the rectangle or the ray hits nothing.
    static bool RaycastRectScreen(const engine::RectTransform& rect, engine::Vec2 screenPos,
        const engine::Camera& camera, engine::RayHit& hit);

    // Destroys at once the object of every child of t, the last child first.
    static void DestroyChilds(engine::Transform& t);

    // The local time now (the engine's clock; the system clock without an engine):
    // "yyyy-MM-dd HH:mm:ss"; ISO 8601 with seven fractional digits and the UTC offset
    // ("2026-01-01T10:00:00.0000000+03:00"); "yyyy_MM_dd__HH_mm_ss".
    static std::string Timestamp();
    static std::string TimestampTimeZone();
    static std::string TimestampFile();
    static std::string Timestamp(const engine::LocalTime& time);
    static std::string TimestampTimeZone(const engine::LocalTime& time);
    static std::string TimestampFile(const engine::LocalTime& time);

    // True when every element of inner equals some element of outer; order and repeats are ignored,
    // and an empty inner gives true.
    template <typename T>
    static bool ContainsSequence(const std::vector<T>& outer, const std::vector<T>& inner)
    {
        return std::all_of(inner.begin(), inner.end(), [&outer](const T& element) {
            return std::find(outer.begin(), outer.end(), element) != outer.end();
        });
    }

    // Copies size bytes from src at srcOffset to dst at dstOffset. A range outside either array
    // throws std::out_of_range and copies nothing.
    static void CopyData(std::span<const uint8_t> src, int64_t srcOffset, std::span<uint8_t> dst,
        int64_t dstOffset, int64_t size);
    // Copies size bytes from src at srcOffset to raw memory, which the caller vouches for; the source
    // range is checked as above.
    static void CopyData(std::span<const uint8_t> src, int64_t srcOffset, void* dst, int64_t size);

    // --- Present for completeness; nothing in the app calls them

    // Sets the alpha of a UI graphic's colour (anything with color() and setColor()), keeping red,
    // green and blue.
    template <typename GraphicT> static void ColorAlpha(GraphicT& image, float alpha)
    {
        auto color = image.color();
        color.a = alpha;
        image.setColor(color);
    }

    // angle - 360 above 180, else angle (degrees).
    static float FixAngle(float angle);
    // When the smaller bound is at most 0 and angle is above 180, angle - 360 first; then clamped.
    static float ClampAngle(float angle, float min, float max);
    // inverse(rot1) * rot2.
    static engine::Quat RelativeRotation(const engine::Quat& rot1, const engine::Quat& rot2);

    // Bit (bitIndex mod 32) of a 32-bit value.
    static void SetBit(int32_t& value, int32_t bitIndex);
    static void ClearBit(int32_t& value, int32_t bitIndex);
    static bool CheckBit(int32_t value, int32_t bitIndex);
    static int32_t GetNumBitsSet(int32_t value);

    // "mm:ss" with at least two digits each: Sec2Time(125) is "02:05", Sec2Time(6000) is "100:00".
    static std::string Sec2Time(int32_t sec);
    static int32_t MinSec2Sec(int32_t min, int32_t sec) { return min * 60 + sec; }
    static int32_t WholeMinutes(int32_t sec) { return sec / 60; }
    static int32_t RemainingSeconds(int32_t sec) { return sec % 60; }

    // A random number of `length` decimal digits (at least one), the first from 1 to 9. A length above
    // 9 could leave the 32-bit range and throws std::invalid_argument.
    static int32_t GenerateRandomNumber(int32_t length);
    static constexpr int32_t MaxRandomNumberLength = 9;

    // An input-field filter: addedChar when it is a digit, else '\0' (refused).
    static char InputFieldsOnlyNums(std::string_view input, int32_t charIndex, char addedChar);

    // Base64 of the text's bytes, and back (a text that is not Base64 throws std::invalid_argument).
    static std::string ToBase64(std::string_view plainText);
    static std::string FromBase64(std::string_view base64EncodedData);

    // Each byte of input combined by XOR with the key's byte at (index mod key length), read back as
    // UTF-8 (an invalid sequence becomes U+FFFD, so this form can lose data: use the byte forms).
    // input comes back unchanged when input or key is empty.
    static std::string XorTransform(std::string_view input, std::string_view key);
    // The same combination over bytes, in place; an empty key throws std::invalid_argument.
    static void XorTransform(std::span<uint8_t> data, std::string_view key);
    static std::string XorTransformToBase64(std::string_view input, std::string_view key);
    static std::string XorTransformFromBase64(std::string_view base64Input, std::string_view key);

    // Copies a file in 10 MiB steps on a thread of its own. The destination must not exist; it appears
    // whole or not at all (the copy goes to a temporary file renamed at the end). The future throws
    // what the copy met: std::filesystem::filesystem_error, or std::runtime_error when cancelled.
    static std::future<void> CopyFileAsync(std::filesystem::path sourceFile,
        std::filesystem::path destinationFile, std::stop_token cancellationToken);
    static constexpr int64_t CopyBufferSize = 10485760;

    // The first IPv4 address of this host's name entry, or the empty text.
    static std::string GetLocalIp();
};

} // namespace podium

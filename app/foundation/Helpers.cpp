/*
 * A collection of independent static helpers: random identifiers, timestamps, checked copies,
 * angles and bits, XOR and Base64 text, file copying, and a few scene operations. They keep no
 * state of their own apart from a fallback clock. The public functions mostly check their
 * arguments and hand the work to the private functions at the top, which rely on those checks. Bad
 * arguments are generally reported by exceptions, while the address lookup and the raycast report
 * failure through their return value.
 */
#include "foundation/Helpers.h"

#include "engine/core/Engine.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Base64.h"
#include "engine/prefs/Digest.h"
#include "engine/render/Camera.h"
#include "engine/text/Utf8.h"
#include "engine/ui/RectTransform.h"

#include <arpa/inet.h>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <netdb.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace podium {

namespace {

constexpr std::string_view UidAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Uniform random values below `bound` (at most 256) from the secure source, without modulo bias.
std::vector<uint8_t> RandomBelow(size_t count, unsigned bound)
{
    // Bytes from the limit up are thrown away so that each remainder is equally likely. For a
    // bound of 62 the limit is 248, exactly four times 62; for 10 it is 250. The bound must not be
    // 0.
    const unsigned limit = 256 - 256 % bound;
    std::vector<uint8_t> values;
    values.reserve(count);
    while (values.size() < count) {
        // Asking for twice the need usually makes one round enough; the outer loop draws again if
        // too many bytes were rejected.
        for (uint8_t byte : engine::Digest::RandomBytes(count * 2)) {
            if (byte >= limit)
                continue;
            values.push_back(static_cast<uint8_t>(byte % bound));
            if (values.size() == count)
                break;
        }
    }
    return values;
}

// Prefers the running engine's clock, so timestamps follow whatever time it reports, and falls
// back to the system clock when no engine exists.
engine::LocalTime NowLocal()
{
    if (auto* live = engine::Engine::instance())
        return live->clock().LocalNow();
    static const engine::SystemClock systemClock;
    return systemClock.LocalNow();
}

struct CivilTime {
    int year;
    unsigned month, day, hour, minute, second;
    int64_t ticks; // 100 ns units within the second
};

CivilTime ToCivil(const engine::LocalTime& time)
{
    using namespace std::chrono;
    // Rounding down rather than towards zero keeps times before 1970 right: one second before the
    // epoch falls on day -1 at 23:59:59, not on day 0 with negative fields.
    const auto days = floor<std::chrono::days>(time.sinceEpoch);
    const year_month_day date { sys_days(days) };
    const auto inDay = time.sinceEpoch - days;
    const auto seconds = floor<std::chrono::seconds>(inDay);
    const hh_mm_ss<std::chrono::seconds> clock { seconds };
    return { static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
        static_cast<unsigned>(date.day()), static_cast<unsigned>(clock.hours().count()),
        static_cast<unsigned>(clock.minutes().count()), static_cast<unsigned>(clock.seconds().count()),
        (inDay - seconds).count() };
}

// The pattern must consume one int and then five unsigned values, in the order of the arguments.
// Output longer than the buffer would be cut off.
std::string Format(const char* pattern, const CivilTime& civil)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, civil.year, civil.month, civil.day, civil.hour, civil.minute,
        civil.second);
    return text;
}

void CheckRange(int64_t offset, int64_t size, size_t length, const char* what)
{
    const auto available = static_cast<int64_t>(length);
    // The size is compared with the room left, because offset + size could overflow. With 10
    // bytes, offset 8 and size 3 fail as 3 > 2, while offset 10 with size 0 passes.
    if (offset < 0 || size < 0 || offset > available || size > available - offset)
        throw std::out_of_range(std::string("[Helpers] CopyData: ") + what + " range ["
            + std::to_string(offset) + ", +" + std::to_string(size) + ") outside an array of "
            + std::to_string(length) + " bytes");
}

// The key repeats over the input, so with a 3-byte key the byte at index 5 meets key[2]. Applying
// the same key again restores the input. The key must not be empty, since its size is the divisor;
// callers check that.
std::string XorBytes(std::string_view input, std::string_view key)
{
    std::string output(input);
    for (size_t index = 0; index < output.size(); ++index)
        output[index] = static_cast<char>(output[index] ^ key[index % key.size()]);
    return output;
}

// The temporary file sits in the target's own directory because a rename cannot cross file
// systems. The random suffix of 12 hexadecimal digits keeps parallel copies to one target apart.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target)
{
    const auto suffix = engine::Digest::ToHex(engine::Digest::RandomBytes(6));
    return target.parent_path() / ("." + target.filename().string() + "." + suffix + ".tmp");
}

// Writes to a temporary file and renames it at the end, so the destination name never shows a
// half-written copy. This first existence test merely fails early; the rename enforces the rule.
void CopyFileNow(
    const std::filesystem::path& source, const std::filesystem::path& destination, std::stop_token cancel)
{
    if (std::filesystem::exists(destination))
        throw std::filesystem::filesystem_error("[Helpers] CopyFileAsync: destination exists", destination,
            std::make_error_code(std::errc::file_exists));
    std::ifstream input(source, std::ios::binary);
    if (!input)
        throw std::filesystem::filesystem_error("[Helpers] CopyFileAsync: cannot open source", source,
            std::make_error_code(std::errc::no_such_file_or_directory));
    const auto temporary = TemporaryBeside(destination);
    // Declared before the output stream's block, so on an exception the stream is closed first and
    // the file removed afterwards.
    struct RemoveUnlessKept {
        std::filesystem::path path;
        bool keep { false };
        ~RemoveUnlessKept()
        {
            std::error_code ignored; // Best effort: the copy failed already and says so.
            if (!keep)
                std::filesystem::remove(path, ignored);
        }
    } cleanup { temporary };
    {
        std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
        if (!output)
            throw std::filesystem::filesystem_error("[Helpers] CopyFileAsync: cannot create", temporary,
                std::make_error_code(std::errc::permission_denied));
        std::vector<char> buffer(static_cast<size_t>(Helpers::CopyBufferSize));
        while (input) {
            if (cancel.stop_requested())
                throw std::runtime_error("[Helpers] CopyFileAsync: cancelled");
            input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last, shorter read puts the stream in a failed state yet still delivers bytes,
            // so the count decides what is written and the loop condition ends the copy
            // afterwards. An empty source yields an empty destination.
            const auto got = input.gcount();
            if (got > 0 && !output.write(buffer.data(), got))
                throw std::filesystem::filesystem_error("[Helpers] CopyFileAsync: write failed", temporary,
                    std::make_error_code(std::errc::io_error));
        }
        // The loop ends the same way at end of file and on a read error; only bad() tells them
        // apart.
        if (input.bad())
            throw std::filesystem::filesystem_error(
                "[Helpers] CopyFileAsync: read failed", source, std::make_error_code(std::errc::io_error));
        // Buffered data may fail to reach the file only now, so the stream is flushed and checked
        // before the rename.
        output.flush();
        if (!output)
            throw std::filesystem::filesystem_error("[Helpers] CopyFileAsync: write failed", temporary,
                std::make_error_code(std::errc::io_error));
    }
    if (cancel.stop_requested())
        throw std::runtime_error("[Helpers] CopyFileAsync: cancelled");
    // No replace: a destination that appeared meanwhile is kept and the copy fails.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0)
        throw std::filesystem::filesystem_error("[Helpers] CopyFileAsync: cannot move into place",
            destination, std::error_code(errno, std::system_category()));
    // The temporary name is gone after the rename, so the guard has nothing left to remove.
    cleanup.keep = true;
}

} // namespace

std::string Helpers::GetUid()
{
    std::string uid;
    for (uint8_t index : RandomBelow(10, static_cast<unsigned>(UidAlphabet.size())))
        uid.push_back(UidAlphabet[index]);
    return uid;
}

// Places the object straight ahead of the origin at the distance where it just fits the view,
// taking its scale as its full size. At 90 degrees and aspect 2, a scale of 8 by 2 needs distance
// 2 for the width and 1 for the height; the larger wins so that both fit.
void Helpers::FitObjectToFov(float verticalFieldOfView, float aspect, engine::Transform& transObject)
{
    const float halfVertical = std::tan(verticalFieldOfView * 0.5f * engine::Deg2Rad);
    const float halfHorizontal = aspect * halfVertical;
    const engine::Vec3 scale = transObject.localScale();
    const float byHeight = (scale.y * 0.5f) / halfVertical;
    const float byWidth = (scale.x * 0.5f) / halfHorizontal;
    transObject.setPosition(engine::Vec3::Forward() * std::max(byWidth, byHeight));
}

void Helpers::FitObjectToFov(
    float verticalFieldOfView, float aspect, engine::Transform& transObject, const engine::Bounds& bounds)
{
    const float halfVertical = std::tan(verticalFieldOfView * 0.5f * engine::Deg2Rad);
    const float halfHorizontal = aspect * halfVertical;
    const engine::Vec3 extents = bounds.extents;
    // Extents are already half sizes, so nothing is halved here. Adding the depth extent puts the
    // near face, not the middle, at the fitting distance.
    const float distance = std::max(extents.x / halfHorizontal, extents.y / halfVertical) + extents.z;
    transObject.setPosition({ 0.0f, 0.0f, distance });
}

void Helpers::DestroyChilds(engine::Transform& t)
{
    // Children vanish at once, so going from the last to the first keeps the remaining indices
    // valid.
    for (int32_t index = t.childCount() - 1; index >= 0; --index)
        engine::DestroyImmediate(t.GetChild(index).sceneObject());
}

std::string Helpers::Timestamp()
{
    return Timestamp(NowLocal());
}
std::string Helpers::TimestampTimeZone()
{
    return TimestampTimeZone(NowLocal());
}
std::string Helpers::TimestampFile()
{
    return TimestampFile(NowLocal());
}

std::string Helpers::Timestamp(const engine::LocalTime& time)
{
    return Format("%04d-%02u-%02u %02u:%02u:%02u", ToCivil(time));
}

std::string Helpers::TimestampFile(const engine::LocalTime& time)
{
    return Format("%04d_%02u_%02u__%02u_%02u_%02u", ToCivil(time));
}

std::string Helpers::TimestampTimeZone(const engine::LocalTime& time)
{
    const CivilTime civil = ToCivil(time);
    const int64_t offsetMinutes = time.utcOffset.count() / 60;
    // The sign is printed separately, because dividing a negative offset would put a minus on both
    // parts: -210 minutes must read -03:30.
    const int64_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[80];
    std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02u:%02u:%02u.%07lld%c%02lld:%02lld", civil.year,
        civil.month, civil.day, civil.hour, civil.minute, civil.second, static_cast<long long>(civil.ticks),
        offsetMinutes < 0 ? '-' : '+', static_cast<long long>(magnitude / 60),
        static_cast<long long>(magnitude % 60));
    return text;
}

// Both ranges are checked before a byte moves, so a throw leaves the destination untouched.
// memmove allows the two spans to overlap.
void Helpers::CopyData(
    std::span<const uint8_t> src, int64_t srcOffset, std::span<uint8_t> dst, int64_t dstOffset, int64_t size)
{
    CheckRange(srcOffset, size, src.size(), "source");
    CheckRange(dstOffset, size, dst.size(), "destination");
    if (size > 0)
        std::memmove(dst.data() + dstOffset, src.data() + srcOffset, static_cast<size_t>(size));
}

// The destination's length is unknown here: the caller must provide at least size writable bytes
// that do not overlap the source. Null is accepted only when size is 0.
void Helpers::CopyData(std::span<const uint8_t> src, int64_t srcOffset, void* dst, int64_t size)
{
    CheckRange(srcOffset, size, src.size(), "source");
    if (size > 0) {
        if (!dst)
            throw std::invalid_argument("[Helpers] CopyData: null destination");
        std::memcpy(dst, src.data() + srcOffset, static_cast<size_t>(size));
    }
}

// Maps 270 to -90 and leaves 180 alone. It removes a single turn, so the input should lie between
// 0 and 360.
float Helpers::FixAngle(float angle)
{
    return angle > 180.0f ? angle - 360.0f : angle;
}

float Helpers::ClampAngle(float angle, float min, float max)
{
    // When the limits reach zero or below, an angle such as 350 means -10. Without the shift,
    // limits of -30 and 30 would turn it into 30. min must not exceed max, as std::clamp requires.
    if (std::min(min, max) <= 0.0f && angle > 180.0f)
        angle -= 360.0f;
    return std::clamp(angle, min, max);
}

// The result is what rot1 must be multiplied by, on its right, to give rot2.
engine::Quat Helpers::RelativeRotation(const engine::Quat& rot1, const engine::Quat& rot2)
{
    return engine::Inverse(rot1) * rot2;
}

// The index wraps modulo 32, so 33 sets bit 1 and -1 sets bit 31; shifting by 32 or more would be
// undefined. ClearBit and CheckBit wrap the same way.
void Helpers::SetBit(int32_t& value, int32_t bitIndex)
{
    value = static_cast<int32_t>(
        static_cast<uint32_t>(value) | (1u << (static_cast<uint32_t>(bitIndex) & 31u)));
}

void Helpers::ClearBit(int32_t& value, int32_t bitIndex)
{
    value = static_cast<int32_t>(
        static_cast<uint32_t>(value) & ~(1u << (static_cast<uint32_t>(bitIndex) & 31u)));
}

bool Helpers::CheckBit(int32_t value, int32_t bitIndex)
{
    return (static_cast<uint32_t>(value) >> (static_cast<uint32_t>(bitIndex) & 31u)) & 1u;
}

int32_t Helpers::GetNumBitsSet(int32_t value)
{
    return std::popcount(static_cast<uint32_t>(value));
}

std::string Helpers::Sec2Time(int32_t sec)
{
    auto twoDigits = [](int32_t number) {
        // Widened first, because the smallest int32 has no positive counterpart. The sign is added
        // after padding, so -5 becomes -05.
        const int64_t magnitude = number < 0 ? -int64_t(number) : number;
        std::string digits = std::to_string(magnitude);
        if (digits.size() < 2)
            digits.insert(0, "0");
        return (number < 0 ? "-" : "") + digits;
    };
    return twoDigits(WholeMinutes(sec)) + ":" + twoDigits(RemainingSeconds(sec));
}

int32_t Helpers::GenerateRandomNumber(int32_t length)
{
    if (length > MaxRandomNumberLength)
        throw std::invalid_argument("[Helpers] GenerateRandomNumber: " + std::to_string(length)
            + " digits do not fit a 32-bit integer (at most " + std::to_string(MaxRandomNumberLength) + ")");
    // A length of zero or less still gives one digit. Draws of 4, 0 and 7 build 5, then 50, then
    // 507.
    const int32_t digits = std::max(length, 1);
    const auto draws = RandomBelow(static_cast<size_t>(digits), 10);
    int32_t number = 1 + draws[0] % 9; // the first digit is never 0
    for (int32_t index = 1; index < digits; ++index)
        number = number * 10 + draws[static_cast<size_t>(index)];
    return number;
}

char Helpers::InputFieldsOnlyNums(std::string_view input, int32_t charIndex, char addedChar)
{
    (void)input;
    (void)charIndex;
    // Anything but an ASCII digit, including a minus sign or a decimal point, becomes the NUL
    // character.
    return addedChar >= '0' && addedChar <= '9' ? addedChar : '\0';
}

std::string Helpers::ToBase64(std::string_view plainText)
{
    return engine::Base64::Encode(plainText);
}

std::string Helpers::FromBase64(std::string_view base64EncodedData)
{
    auto bytes = engine::Base64::Decode(base64EncodedData);
    if (!bytes)
        throw std::invalid_argument("[Helpers] FromBase64: the text is not Base64");
    return std::string(bytes->begin(), bytes->end());
}

std::string Helpers::XorTransform(std::string_view input, std::string_view key)
{
    // An empty key returns the text unchanged here, whereas the other XOR functions throw.
    if (input.empty() || key.empty())
        return std::string(input);
    // XOR can produce bytes that are not valid UTF-8, and making them valid may change them, so a
    // second pass need not restore the input. The Base64 pair encodes the raw bytes instead and
    // avoids this.
    return engine::ToValidUtf8(XorBytes(input, key));
}

void Helpers::XorTransform(std::span<uint8_t> data, std::string_view key)
{
    if (key.empty())
        throw std::invalid_argument("[Helpers] XorTransform: empty key");
    for (size_t index = 0; index < data.size(); ++index)
        data[index] = static_cast<uint8_t>(data[index] ^ static_cast<uint8_t>(key[index % key.size()]));
}

std::string Helpers::XorTransformToBase64(std::string_view input, std::string_view key)
{
    if (key.empty())
        throw std::invalid_argument("[Helpers] XorTransformToBase64: empty key");
    return engine::Base64::Encode(XorBytes(input, key));
}

std::string Helpers::XorTransformFromBase64(std::string_view base64Input, std::string_view key)
{
    if (key.empty())
        throw std::invalid_argument("[Helpers] XorTransformFromBase64: empty key");
    return engine::ToValidUtf8(XorBytes(FromBase64(base64Input), key));
}

std::future<void> Helpers::CopyFileAsync(std::filesystem::path sourceFile,
    std::filesystem::path destinationFile, std::stop_token cancellationToken)
{
    // Errors and cancellation surface when the caller calls get() on the future. A future from
    // std::async waits in its destructor, so discarding it blocks until the copy ends.
    return std::async(std::launch::async,
        [source = std::move(sourceFile), destination = std::move(destinationFile),
            cancel = std::move(cancellationToken)] { CopyFileNow(source, destination, cancel); });
}

std::string Helpers::GetLocalIp()
{
    char host[256] = {};
    // One byte is held back so that a truncated host name still ends in a NUL.
    if (::gethostname(host, sizeof(host) - 1) != 0)
        return {};
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return {};
    std::string address;
    char text[INET_ADDRSTRLEN] = {};
    // Only IPv4 results were requested, which makes this cast valid. The first one is taken, and
    // it can be a loopback address if the host name resolves to one.
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof(text)))
        address = text;
    ::freeaddrinfo(found);
    return address;
}

bool Helpers::RaycastRectScreen(const engine::RectTransform& rect, engine::Vec2 screenPos,
    const engine::Camera& camera, engine::RayHit& hit)
{
    engine::Vec2 local;
    if (!engine::RectTransform::ScreenToLocalPoint(rect, screenPos, nullptr, local))
        return false;
    const engine::Rect area = rect.rect();
    if (!(area.width > 0.0f) || !(area.height > 0.0f))
        return false; // A collapsed rectangle maps no point.
    // The point's fraction of the rectangle becomes the same fraction of the camera's view: with
    // xMin -100 and width 200, local x 50 gives 0.75. Points outside the rectangle are not
    // rejected; they give fractions outside 0 to 1.
    const engine::Vec2 viewport((local.x - area.xMin()) / area.width, (local.y - area.yMin()) / area.height);
    return engine::Physics::RayCast(
        camera.ViewportRay(viewport), std::numeric_limits<float>::infinity(), hit);
}

} // namespace podium

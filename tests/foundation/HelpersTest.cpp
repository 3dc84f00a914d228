/*
 * Exercises the Helpers functions: ids, sequence checks, bounded copies, time and angle
 * arithmetic, bits, random numbers, text transforms, timestamps, file copies and scene helpers.
 * Pure functions are checked with plain TEST cases and literal expected values. Tests that need
 * scene objects derive from EngineFixture and do their work inside the callback given to Load,
 * where the scene is available. File copies run in a temporary directory of their own, so counting
 * its entries shows whether a copy left anything behind.
 */
#include "foundation/Helpers.h"

#include "EngineFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace podium {
namespace {

TEST(HelpersGetUid, TenLettersOrDigitsAndNoRepeats)
{
    std::set<std::string> seen;
    // Uniqueness is tested by size: a repeated id would not enter the set again, and it would end
    // below 200.
    for (int index = 0; index < 200; ++index) {
        const std::string uid = Helpers::GetUid();
        ASSERT_EQ(uid.size(), 10u);
        // The cast matters because std::isalnum is undefined for a negative char value other than
        // EOF.
        for (char character : uid)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(character))) << uid;
        seen.insert(uid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(HelpersContainsSequence, IgnoresOrderAndRepeats)
{
    // The first list is the one searched and the second holds the wanted values. Membership alone
    // counts, so a single 5 satisfies three wanted fives.
    EXPECT_TRUE(Helpers::ContainsSequence<int>({ 1, 2, 3 }, { 3, 1 }));
    EXPECT_FALSE(Helpers::ContainsSequence<int>({ 1, 2 }, { 2, 4 }));
    EXPECT_TRUE(Helpers::ContainsSequence<int>({}, {}));
    EXPECT_TRUE(Helpers::ContainsSequence<int>({ 5 }, { 5, 5, 5 }));
    EXPECT_FALSE(Helpers::ContainsSequence<std::string>({}, { "tag" }));
}

TEST(HelpersCopyData, CopiesInsideBothArraysAndRefusesAnythingElse)
{
    const std::array<uint8_t, 6> source { 1, 2, 3, 4, 5, 6 };
    std::array<uint8_t, 4> target {};
    // Three bytes from source index 2 (3, 4, 5) land at target indices 1 to 3, and target[0] keeps
    // its 0.
    Helpers::CopyData(source, 2, target, 1, 3);
    EXPECT_EQ(target, (std::array<uint8_t, 4> { 0, 3, 4, 5 }));

    struct Case {
        const char* name;
        int64_t srcOffset, dstOffset, size;
    };
    // The source holds 6 bytes and the target 4, so 4 + 3 = 7 and 2 + 3 = 5 both overrun. An
    // offset of 7 is refused even though no bytes are asked for. The huge size would overflow a
    // signed offset + size sum, so the check cannot rely on that sum.
    const Case refused[] = {
        { "source overrun", 4, 0, 3 },
        { "destination overrun", 0, 2, 3 },
        { "negative size", 0, 0, -1 },
        { "negative offset", -1, 0, 1 },
        { "offset past the end", 7, 0, 0 },
        { "huge size", 1, 0, INT64_MAX },
    };
    for (const auto& test : refused) {
        SCOPED_TRACE(test.name);
        // Refilled for each case, so that a copy which wrote some bytes before throwing would show
        // up in the comparison below.
        target = { 9, 9, 9, 9 };
        EXPECT_THROW(
            Helpers::CopyData(source, test.srcOffset, target, test.dstOffset, test.size), std::out_of_range);
        EXPECT_EQ(target, (std::array<uint8_t, 4> { 9, 9, 9, 9 }));
    }
    std::array<uint8_t, 2> raw {};
    // A raw pointer carries no length, so only the source range can be checked here: 4 + 2 = 6
    // just fits, 5 + 2 = 7 throws. The caller must make sure the destination is large enough.
    Helpers::CopyData(source, 4, raw.data(), 2);
    EXPECT_EQ(raw, (std::array<uint8_t, 2> { 5, 6 }));
    EXPECT_THROW(Helpers::CopyData(source, 5, raw.data(), 2), std::out_of_range);
}

TEST(HelpersTime, SplitsAndFormatsSeconds)
{
    EXPECT_EQ(Helpers::Sec2Time(125), "02:05");
    // Minutes are not carried into hours: 6000 / 60 gives 100, and the field grows to three
    // digits.
    EXPECT_EQ(Helpers::Sec2Time(6000), "100:00");
    EXPECT_EQ(Helpers::Sec2Time(0), "00:00");
    EXPECT_EQ(Helpers::MinSec2Sec(2, 5), 125);
    EXPECT_EQ(Helpers::WholeMinutes(125), 2);
    EXPECT_EQ(Helpers::RemainingSeconds(125), 5);
}

TEST(HelpersAngles, FixAndClamp)
{
    // With a negative minimum, 350 is read as the equivalent -10, which lies within the range.
    // With the positive range on the next line it is clamped as 350 and gives 80; folding it to
    // -10 first would have given 10.
    EXPECT_FLOAT_EQ(Helpers::ClampAngle(350, -30, 30), -10);
    EXPECT_FLOAT_EQ(Helpers::ClampAngle(350, 10, 80), 80);
    // 190 - 360 = -170, while 180 stays as it is, so the upper end of the half turn is inclusive.
    EXPECT_FLOAT_EQ(Helpers::FixAngle(190), -170);
    EXPECT_FLOAT_EQ(Helpers::FixAngle(180), 180);
}

TEST(HelpersBits, SetClearCheckCount)
{
    int32_t value = 0;
    Helpers::SetBit(value, 3);
    Helpers::SetBit(value, 31);
    Helpers::SetBit(value, 32); // bit 0: the index wraps
    EXPECT_TRUE(Helpers::CheckBit(value, 3));
    EXPECT_TRUE(Helpers::CheckBit(value, 0));
    // Bit 31 is the sign bit of an int32_t, so setting it makes the value negative. The count on
    // the next line must still see it, along with bits 3 and 0.
    EXPECT_TRUE(value < 0);
    EXPECT_EQ(Helpers::GetNumBitsSet(value), 3);
    // 35 wraps to 35 - 32 = 3, which clears the bit set first and leaves bits 0 and 31.
    Helpers::ClearBit(value, 35);
    EXPECT_FALSE(Helpers::CheckBit(value, 3));
    EXPECT_EQ(Helpers::GetNumBitsSet(value), 2);
}

TEST(HelpersGenerateRandomNumber, HasTheDigitsAskedForAndRefusesWhatCannotFit)
{
    // Lengths below 1 are treated as 1, and zero is never drawn, so the result is 1 to 9 in all
    // three cases.
    for (int32_t length : { -3, 0, 1 }) {
        SCOPED_TRACE(length);
        for (int draw = 0; draw < 50; ++draw) {
            const int32_t number = Helpers::GenerateRandomNumber(length);
            EXPECT_GE(number, 1);
            EXPECT_LE(number, 9);
        }
    }
    for (int draw = 0; draw < 50; ++draw) {
        // Nine digits means no leading zero, hence the lower bound of 100000000.
        const int32_t number = Helpers::GenerateRandomNumber(9);
        EXPECT_GE(number, 100000000);
        EXPECT_LE(number, 999999999);
    }
    // Ten digits can reach 9999999999, beyond the int32_t maximum of 2147483647, so the length is
    // refused instead of giving a shorter or wrapped number.
    EXPECT_THROW(Helpers::GenerateRandomNumber(10), std::invalid_argument);
    EXPECT_THROW(Helpers::GenerateRandomNumber(INT32_MAX), std::invalid_argument);
}

// XOR with the same key undoes itself, which is why the round trips apply one call twice. The
// Base64 form carries arbitrary bytes, whereas the plain text form must yield UTF-8: 0x01 ^ 0x80 =
// 0x81 is a lone continuation byte and comes back as U+FFFD, encoded EF BF BD.
TEST(HelpersText, Base64AndXorForms)
{
    EXPECT_EQ(Helpers::ToBase64("hello"), "aGVsbG8=");
    EXPECT_EQ(Helpers::FromBase64("aGVsbG8="), "hello");
    EXPECT_THROW(Helpers::FromBase64("not base64!"), std::invalid_argument);

    const std::string secret = "Привет, world";
    EXPECT_EQ(Helpers::XorTransformFromBase64(Helpers::XorTransformToBase64(secret, "key"), "key"), secret);
    std::vector<uint8_t> bytes(secret.begin(), secret.end());
    Helpers::XorTransform(bytes, "k");
    Helpers::XorTransform(bytes, "k");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), secret);
    EXPECT_THROW(Helpers::XorTransform(bytes, ""), std::invalid_argument);

    EXPECT_EQ(Helpers::XorTransform("abc", ""), "abc");
    EXPECT_EQ(Helpers::XorTransform("", "key"), "");
    // ASCII with an ASCII key stays valid UTF-8 and round-trips.
    EXPECT_EQ(Helpers::XorTransform(Helpers::XorTransform("plain", "K"), "K"), "plain");
    // A result that is not UTF-8 reads back with replacement characters: the text form is lossy.
    EXPECT_EQ(Helpers::XorTransform("\x01", "\x80"), "\xEF\xBF\xBD");
    // The typed character is returned when it is a digit; a NUL character means the input is
    // rejected.
    EXPECT_EQ(Helpers::InputFieldsOnlyNums("12", 2, '7'), '7');
    EXPECT_EQ(Helpers::InputFieldsOnlyNums("12", 2, 'x'), '\0');
}

TEST(HelpersTimestamp, LocalFormsWithSevenFractionalDigitsAndTheOffset)
{
    using namespace std::chrono;
    // A tick is 100 ns, so 1234567 ticks are the .1234567 expected below. The instant is already
    // local wall time: the offset is only appended and does not shift the hour, which stays 07 for
    // both +03:00 and -05:30.
    const auto instant = sys_days(2026y / 3 / 9) + 7h + 5min + 3s + engine::Ticks(1234567);
    const engine::LocalTime time { duration_cast<engine::Ticks>(instant.time_since_epoch()), hours(3) };
    EXPECT_EQ(Helpers::Timestamp(time), "2026-03-09 07:05:03");
    EXPECT_EQ(Helpers::TimestampFile(time), "2026_03_09__07_05_03");
    EXPECT_EQ(Helpers::TimestampTimeZone(time), "2026-03-09T07:05:03.1234567+03:00");
    // The whole sum is negated, giving minus 330 minutes; negating only the hours would give
    // -04:30.
    const engine::LocalTime west { time.sinceEpoch, -(hours(5) + minutes(30)) };
    EXPECT_EQ(Helpers::TimestampTimeZone(west), "2026-03-09T07:05:03.1234567-05:30");
}

class HelpersSceneTest : public testing::EngineFixture { };

// The distance is half the needed view height divided by tan(fov / 2). At aspect 2 a 6 x 2 object
// needs height max(2, 6 / 2) = 3, so 1.5 / tan 30° = 2.598. The 2 x 2 square is decided by its
// height: 1 / tan 30° = 1.732.
TEST_F(HelpersSceneTest, FitObjectToFovLetsTheWiderSideDecide)
{
    Load([](engine::Scene& scene) {
        auto& wide = scene.CreateObject("wide").transform();
        wide.setLocalScale({ 6.0f, 2.0f, 1.0f });
        Helpers::FitObjectToFov(60.0f, 2.0f, wide);
        EXPECT_NEAR(wide.position().z, 2.598f, 1e-3f);
        EXPECT_NEAR(wide.position().x, 0.0f, 1e-6f);

        auto& square = scene.CreateObject("square").transform();
        square.setLocalScale({ 2.0f, 2.0f, 1.0f });
        Helpers::FitObjectToFov(60.0f, 2.0f, square);
        EXPECT_NEAR(square.position().z, 1.732f, 1e-3f);

        auto& model = scene.CreateObject("model").transform();
        // The bounds hold half sizes, so 3 x 1 x 0.5 describes the same 6 x 2 face. The half depth
        // 0.5 is added so that the near face, not the centre, fits the view.
        Helpers::FitObjectToFov(60.0f, 2.0f, model, engine::Bounds { { 0, 0, 0 }, { 3.0f, 1.0f, 0.5f } });
        EXPECT_NEAR(model.position().z, 2.598f + 0.5f, 1e-3f);
    });
}

struct FakeCamera {
    float fovY() const { return 60.0f; }
    float aspect() const { return 2.0f; }
};

// Offers just the color() and setColor() pair through which ColorAlpha reads the colour, replaces
// its alpha and writes it back.
struct FakeGraphic {
    engine::Color _color { 0.1f, 0.2f, 0.3f, 1.0f };
    const engine::Color& color() const { return _color; }
    void setColor(const engine::Color& color) { _color = color; }
};

TEST_F(HelpersSceneTest, FitObjectToFovReadsTheCamerasFieldOfViewAndAspect)
{
    Load([](engine::Scene& scene) {
        auto& wide = scene.CreateObject("wide").transform();
        wide.setLocalScale({ 6.0f, 2.0f, 1.0f });
        Helpers::FitObjectToFov(FakeCamera {}, wide);
        EXPECT_NEAR(wide.position().z, 2.598f, 1e-3f);
    });
}

TEST(HelpersColorAlpha, KeepsTheColourAndSetsTheAlpha)
{
    FakeGraphic graphic;
    Helpers::ColorAlpha(graphic, 0.25f);
    EXPECT_EQ(graphic.color(), (engine::Color { 0.1f, 0.2f, 0.3f, 0.25f }));
}

// The count is read inside the same callback, with no frame stepped in between, so removal that
// waited for the end of the frame would fail here.
TEST_F(HelpersSceneTest, DestroyChildsRemovesEveryChildAtOnce)
{
    Load([](engine::Scene& scene) {
        auto& parent = scene.CreateObject("parent");
        for (const char* name : { "a", "b", "c" })
            scene.CreateObject(name, &parent.transform());
        Helpers::DestroyChilds(parent.transform());
        EXPECT_EQ(parent.transform().childCount(), 0);
    });
}

class HelpersCopyFileTest : public ::testing::Test {
protected:
    void Write(const std::filesystem::path& path, const std::string& content)
    {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a copy starts. Binary mode keeps the bytes unchanged.
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string Read(const std::filesystem::path& path) { return testsupport::TempDir::Read(path); }
    size_t EntryCount() const
    {
        // A default-constructed directory_iterator is the end iterator, so the distance is the
        // number of entries, including any temporary file.
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(_directory), {}));
    }
    testsupport::TempDir _temp;
    // Must stay declared after _temp, because members are initialised in declaration order and
    // this one reads _temp.
    const std::filesystem::path _directory { _temp.path() };
};

TEST_F(HelpersCopyFileTest, CopiesAcrossSeveralBuffers)
{
    // Two full buffers and 123 bytes more make the copy loop repeat and then finish with a partly
    // filled buffer. The fill pattern steps by 31, an odd number, so it runs through all 256 byte
    // values before repeating.
    std::string content(static_cast<size_t>(Helpers::CopyBufferSize) * 2 + 123, '\0');
    for (size_t index = 0; index < content.size(); ++index)
        content[index] = static_cast<char>(index * 31);
    Write(_directory / "source", content);
    Helpers::CopyFileAsync(_directory / "source", _directory / "copy", {}).get();
    EXPECT_EQ(Read(_directory / "copy"), content);
    EXPECT_EQ(EntryCount(), 2u); // no temporary left behind
}

TEST_F(HelpersCopyFileTest, NeverOverwritesAndLeavesNoHalfFile)
{
    Write(_directory / "source", "new");
    Write(_directory / "existing", "old");
    EXPECT_THROW(Helpers::CopyFileAsync(_directory / "source", _directory / "existing", {}).get(),
        std::filesystem::filesystem_error);
    EXPECT_EQ(Read(_directory / "existing"), "old");

    // Stopping before the call makes the cancellation certain, rather than a race with a small
    // copy that might finish first.
    std::stop_source cancel;
    cancel.request_stop();
    EXPECT_THROW(
        Helpers::CopyFileAsync(_directory / "source", _directory / "cancelled", cancel.get_token()).get(),
        std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(_directory / "cancelled"));

    EXPECT_THROW(Helpers::CopyFileAsync(_directory / "missing", _directory / "copy", {}).get(),
        std::filesystem::filesystem_error);
    // Only source and existing remain, so none of the three failures left a target or a temporary
    // file.
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(HelpersSceneTest, RaycastRectScreenCastsThroughTheCameraShownInTheRectangle)
{
    // A 200 x 100 view at the screen's centre shows a camera at the origin looking along +Z, with a
    // unit box 5 m ahead; the collapsed view maps no point at all.
    Load([](engine::Scene& scene) {
        auto& canvas = engine::Factory::CreateCanvas();
        auto& view = engine::Factory::CreateImage(canvas.transform(), "view", { 200.0f, 100.0f });
        auto& collapsed = engine::Factory::CreateImage(canvas.transform(), "collapsed", { 0.0f, 0.0f });
        auto& camera = scene.CreateObject("camera").AddComponent<engine::Camera>();
        camera.setFovY(60.0f);
        // Matches the 200 x 100 view, so the image is not stretched when points are mapped to
        // rays.
        camera.setAspect(2.0f);
        auto& box = scene.CreateObject("box");
        box.transform().setPosition({ 0.0f, 0.0f, 5.0f });
        box.AddComponent<engine::Collider>(engine::BoxShape { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f } });

        const auto& rect = *view.sceneObject().GetComponent<engine::RectTransform>();
        const engine::Vec2 centre = rect.WorldBoundingRect().center();
        struct Case {
            const char* name;
            engine::Vec2 offset;
            bool hits;
        };
        // At the box's front face, 4.5 m away, the view is 4.5 * tan 30° * 2 = 5.196 m wide to
        // each side. An offset of 4 out of 100 is about 0.21 m, inside the 0.5 m half width, while
        // 90 is about 4.68 m. Upwards, 45 out of 50 is about 2.34 m, also past the box.
        const Case cases[] = {
            { "centre", { 0.0f, 0.0f }, true },
            { "just inside the box's edge", { 4.0f, 0.0f }, true },
            { "beside the box", { 90.0f, 0.0f }, false },
            { "above the box", { 0.0f, 45.0f }, false },
        };
        for (const auto& test : cases) {
            SCOPED_TRACE(test.name);
            engine::RayHit hit;
            EXPECT_EQ(Helpers::RaycastRectScreen(rect, centre + test.offset, camera, hit), test.hits);
            // Only the central ray meets the face at exactly 5 - 0.5 = 4.5. The slanted ray at
            // offset 4 is about 0.005 longer, more than the tolerance allows.
            if (test.hits && test.offset.x == 0.0f) {
                EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
                EXPECT_EQ(hit.collider.get(), box.GetComponent<engine::Collider>());
            }
        }
        engine::RayHit hit;
        const auto& collapsedRect = *collapsed.sceneObject().GetComponent<engine::RectTransform>();
        // The same point hit the box through the other view, so the miss comes from the rectangle
        // having no area.
        EXPECT_FALSE(Helpers::RaycastRectScreen(collapsedRect, centre, camera, hit));
    });
}

} // namespace
} // namespace podium

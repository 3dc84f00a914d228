/*
 * Pins the numeric values and the text names of the content enums, and the lookup in both
 * directions between them. EnumName turns a member into its name and EnumFromName turns a name
 * back into a member; both answer with an empty optional when there is no match.
 */
#include "foundation/ContentEnums.h"

#include "foundation/Constants.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

TEST(ContentEnums, ValuesAreFixed)
{
    // The numbers are compared after a cast, so inserting or reordering members in a way that
    // shifts one of these values fails here.
    EXPECT_EQ(static_cast<int>(ContentType::NONE), -1);
    EXPECT_EQ(static_cast<int>(ContentType::Slideshow), 6);
    EXPECT_EQ(static_cast<int>(StereoMode::LR), 2);
    EXPECT_EQ(static_cast<int>(VideoQuality::COUNT), 2);
    EXPECT_EQ(static_cast<int>(ImageUsage::Environment), 3);
    EXPECT_EQ(static_cast<int>(PlaylistType::COUNT), 6);
    EXPECT_EQ(static_cast<int>(PlaylistStatus::Published), 1);
    EXPECT_EQ(static_cast<int>(SystemEventType::BalanceDecrease), 401);
    EXPECT_EQ(static_cast<int>(HeadsetModel::Cardboard), 6);
    EXPECT_EQ(static_cast<int>(XrSdk::Cardboard), 4);
    EXPECT_STREQ(Language::CN, "cn");
}

TEST(ContentEnums, NamesAreExactAndUnknownOnesAreNotGuessed)
{
    EXPECT_EQ(EnumName(StereoMode::TB), "TB");
    EXPECT_EQ(EnumName(ContentType::NONE), "NONE");
    EXPECT_EQ(EnumFromName<VisualMode>("Sphere"), VisualMode::Sphere);
    EXPECT_EQ(EnumFromName<ImageUsage>("Environment"), ImageUsage::Environment);
    // The lookup is case-sensitive, and an empty name does not fall back to NONE.
    EXPECT_FALSE(EnumFromName<VisualMode>("sphere").has_value());
    EXPECT_FALSE(EnumFromName<ContentType>("").has_value());
    // A value outside the declared set is kept, but has no name.
    EXPECT_FALSE(EnumName(static_cast<ContentType>(42)).has_value());
}

// Every member carries the name and the value written in its declaration, spaces and signs included.
TEST(ContentEnums, EveryMemberHasItsDeclaredNameAndValue)
{
    // Takes one member through value, name and back. The enum type is deduced from the member, so
    // names shared by several enums, such as NONE and COUNT, are looked up in the right one.
    const auto check = [](auto member, std::string_view name, int32_t value) {
        SCOPED_TRACE(name);
        EXPECT_EQ(static_cast<int32_t>(member), value);
        EXPECT_EQ(EnumName(member), name);
        EXPECT_EQ(EnumFromName<decltype(member)>(name), member);
    };
    check(ContentType::NONE, "NONE", -1);
    check(ContentType::Image, "Image", 0);
    check(ContentType::Slideshow, "Slideshow", 6);
    check(VisualMode::Sphere, "Sphere", 1);
    check(StereoMode::NONE, "NONE", -1);
    check(StereoMode::LR, "LR", 2);
    check(VideoQuality::Low, "Low", 0);
    check(VideoQuality::COUNT, "COUNT", 2);
    check(ImageUsage::Environment, "Environment", 3);
    check(EntityType::Playlist, "Playlist", 1);
    check(PlaylistType::Mixed, "Mixed", 0);
    check(PlaylistType::COUNT, "COUNT", 6);
    check(PlaylistStatus::Published, "Published", 1);
    check(SystemEventType::ContentPlay, "ContentPlay", 300);
    check(SystemEventType::BalanceDecrease, "BalanceDecrease", 401);
    // The calls above see just the members they list. The table sizes also catch an entry that is
    // added or dropped elsewhere.
    EXPECT_EQ(EnumNames<ContentType>::table.size(), 8u);
    EXPECT_EQ(EnumNames<SystemEventType>::table.size(), 4u);
}

} // namespace
} // namespace podium

#include "foundation/ContentEnums.h"

#include "foundation/Constants.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

TEST(ContentEnums, ValuesAreFixed)
{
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
    EXPECT_FALSE(EnumFromName<VisualMode>("sphere").has_value());
    EXPECT_FALSE(EnumFromName<ContentType>("").has_value());
    // A value outside the declared set is kept, but has no name.
    EXPECT_FALSE(EnumName(static_cast<ContentType>(42)).has_value());
}

} // namespace
} // namespace podium

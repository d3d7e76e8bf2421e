/*
 * Checks that monitors get lasting identities and that their frames are placed in one shared
 * coordinate system. An identity comes from the EDID bytes, or from the output name when there are
 * none, and the list form also separates monitors whose EDIDs are equal. Arranging marks the first
 * display as primary and measures the others from its bottom edge.
 */
#include <gtest/gtest.h>

#include "base/uuid.h"
#include "platform/displays/display_source.h"

namespace {

using lw::Rect;
using namespace lw::platform;

TEST(DisplayIdentity, IsAStableUuidOfTheEdidOrElseTheOutputName) {
  // The length is given because the first byte is zero, where a C string would end: 8 header bytes
  // and 6 for -panel make 14.
  const std::string edid("\x00\xff\xff\xff\xff\xff\xff\x00-panel", 14);
  auto byEdid = displayIdentity(edid, "DP-1");
  EXPECT_TRUE(lw::Uuid::parse(byEdid));
  EXPECT_EQ(byEdid, displayIdentity(edid, "HDMI-2")) << "the port does not matter";
  EXPECT_NE(displayIdentity("", "DP-1"), displayIdentity("", "DP-2"));
  EXPECT_EQ(displayIdentity("", "DP-1"), displayIdentity("", "DP-1"));
  // In the 8-4-4-4-12 text form, index 14 is the version digit; 5 means a UUID made from a name.
  EXPECT_EQ(byEdid[14], '5');
}

TEST(DisplayIdentity, TwoMonitorsWithOneEdidGetTwoIdentitiesWhileOneKeepsItsOwn) {
  const std::string panel("\x00\xff\xff\xff\xff\xff\xff\x00-panel", 14);
  const std::string other("\x00\xff\xff\xff\xff\xff\xff\x00-other", 14);
  auto single = displayIdentities({{panel, "DP-1"}, {other, "HDMI-1"}});
  EXPECT_EQ(single, (std::vector<std::string>{displayIdentity(panel, "DP-1"), displayIdentity(other, "HDMI-1")}))
      << "identities that stored workspaces hold stay as they were";

  auto twins = displayIdentities({{panel, "DP-1"}, {panel, "DP-2"}, {other, "HDMI-1"}});
  EXPECT_NE(twins[0], twins[1]);
  EXPECT_NE(twins[0], displayIdentity(panel, "DP-1"));
  EXPECT_EQ(twins[2], displayIdentity(other, "HDMI-1"));
  EXPECT_TRUE(lw::Uuid::parse(twins[0]));
  EXPECT_EQ(twins, displayIdentities({{panel, "DP-1"}, {panel, "DP-2"}, {other, "HDMI-1"}})) << "stable";

  // Without an EDID the connector already tells monitors apart.
  auto bare = displayIdentities({{"", "VIRTUAL-1"}, {"", "VIRTUAL-2"}});
  EXPECT_EQ(bare[0], displayIdentity("", "VIRTUAL-1"));
  EXPECT_NE(bare[0], bare[1]);
}

TEST(ArrangeDisplays, FlipsFramesAgainstThePrimaryHeight) {
  auto list = arrangeDisplays({FakeDisplaySource::make("A", Rect(0, 0, 1920, 1080)),
                               FakeDisplaySource::make("B", Rect(1920, -200, 1280, 1024))});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].isPrimary);
  EXPECT_FALSE(list[1].isPrimary);
  EXPECT_EQ(list[0].frame, Rect(0, 0, 1920, 1080));
  // The lower edge lies at -200 + 1024 = 824 from the top, so the flipped y is 1080 - 824 = 256.
  EXPECT_EQ(list[1].frame, Rect(1920, 1080 - (-200 + 1024), 1280, 1024));
  EXPECT_EQ(list[1].visibleFrame, list[1].frame);
}

}  // namespace

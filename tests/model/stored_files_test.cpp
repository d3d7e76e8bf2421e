#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "model/browser_profile.h"
#include "sample_workspace.h"

// The files in fixtures/stored were written by an earlier version from the rich sample workspace:
// the synced half, this computer's half and the older single-record form. Whatever the code calls
// its fields, these files must read back whole and be written again byte for byte.

namespace lw {
namespace {

namespace fs = std::filesystem;

std::string stored(const std::string& name) {
  auto text = files::readWholeFile(fs::path(LARCHWISE_TEST_FIXTURES) / "stored" / name);
  EXPECT_TRUE(text.ok()) << name;
  auto line = text.valueOr("");
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

TEST(StoredFiles, AnEarlierVersionsWorkspaceFilesReadWholeAndWriteTheSameText) {
  const BrowserProfile expected = testing::richWorkspace();

  const auto syncedText = stored("workspaces.json");
  const auto overlayText = stored("device_overlays.json");
  auto synced = json::decodeText<std::vector<SyncableProfile>>(syncedText);
  auto overlays = json::decodeText<std::map<Uuid, DeviceOverlay>>(overlayText);
  ASSERT_EQ(synced.size(), 1u);
  ASSERT_TRUE(overlays.contains(expected.id));
  EXPECT_EQ(BrowserProfile::fromSyncable(synced[0], overlays.at(expected.id)), expected);
  EXPECT_EQ(json::dumpCompact(json::encode(synced)), syncedText);
  EXPECT_EQ(json::dumpCompact(json::encode(overlays)), overlayText);

  const auto legacyText = stored("workspace_legacy.json");
  auto legacy = json::decodeText<BrowserProfile>(legacyText);
  BrowserProfile withoutDesktops = expected;  // the single-record form never held the Desktop layouts
  withoutDesktops.spaceLayouts.reset();
  withoutDesktops.spaceMapsByDisplay.reset();
  EXPECT_EQ(legacy, withoutDesktops);
  EXPECT_EQ(json::dumpCompact(json::encode(legacy)), legacyText);
}

}  // namespace
}  // namespace lw

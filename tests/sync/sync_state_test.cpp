/*
 * Checks how the sync state is written to its JSON file and read back. Each test works on one file
 * in a temporary folder, either letting SyncState save it or writing the text by hand, and
 * compares whole states or the parsed JSON. Loading falls back to a fresh state when the file is
 * missing or unusable, and only the second case is logged.
 */
#include "sync/sync_state.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"

namespace lw {
namespace {

class SyncStateTest : public ::testing::Test {
 protected:
  // Parses the file without SyncState::load, so a mistake made alike in saving and loading would
  // still show.
  json::Json written() { return json::parse(files::readWholeFile(file).value()); }
  void write(const std::string& text) { ASSERT_TRUE(files::writeAtomically(file, text).ok()); }

  files::TemporaryDirectory dir;
  std::filesystem::path file = dir.path() / SyncState::kFileName;
};

TEST_F(SyncStateTest, MissingFileGivesAFreshStateWhoseFirstSaveHasOnlyTheRequiredKeys) {
  log::Capture capture;
  SyncState state = SyncState::load(file);
  EXPECT_EQ(state, SyncState{});
  // A missing file is normal on a first start, so it must leave no message.
  EXPECT_TRUE(capture.lines().empty());

  state.save(file);
  // Fields without a value are left out of the file, while the two lists are written even when
  // empty.
  EXPECT_EQ(written(), json::parse(R"({"lastSyncedHashes":[],"pendingDeletes":[],"schemaVersion":3})"));
  // It names the account and the workspaces: only the user reads it, also after an older version's file.
  const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
  EXPECT_EQ(std::filesystem::status(file).permissions() & others, std::filesystem::perms::none);
  // Widens the rights of the existing file on purpose: the second save has to narrow them again,
  // not just keep what it finds.
  std::filesystem::permissions(file, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  state.save(file);
  EXPECT_EQ(std::filesystem::status(file).permissions() & others, std::filesystem::perms::none);
}

TEST_F(SyncStateTest, EveryFieldSurvivesASaveAndALoad) {
  SyncState state;
  Uuid a = Uuid::random(), b = Uuid::random();
  state.lastSyncedHashes = {{a, "hash-a"}, {b, "hash-b"}};
  // The length is given because the token starts with a zero byte, which would otherwise end the
  // string at once: three raw bytes and the six of " token" make 9.
  state.zoneChangeToken = std::string("\x00\xff\x10 token", 9);
  state.databaseChangeToken = std::string("db");
  state.pendingDeletes = {a};
  state.lastSyncedAt = Date::fromReferenceSeconds(789012345.678);
  state.changeTags = {{a, "tag-a"}};
  state.pendingEdits = {{b, PendingSyncEdit{"hash-b2", Date::fromReferenceSeconds(789012400)}}};
  state.account = "alice@db.example:5432/sync";
  state.save(file);

  EXPECT_EQ(SyncState::load(file), state);
  json::Json j = written();
  // Ids and hashes alternate in one array, so two entries give 2 * 2 = 4 elements.
  EXPECT_EQ(j["lastSyncedHashes"].size(), 4u);  // the flat [id, hash, ...] form
  // The token is stored as Base64, as JSON strings cannot hold raw bytes: 9 bytes become 12
  // characters without padding.
  EXPECT_EQ(j["zoneChangeToken"], "AP8QIHRva2Vu");
}

TEST_F(SyncStateTest, OptionalKeysMayBeAbsentAndTheSchemaVersionIsKept) {
  // Version 2 differs from the 3 of a fresh state, so the checks below show that neither loading
  // nor saving raises it.
  write(R"({"lastSyncedHashes":[],"pendingDeletes":[],"schemaVersion":2})");
  SyncState state = SyncState::load(file);
  EXPECT_FALSE(state.lastSyncedAt);
  EXPECT_FALSE(state.zoneChangeToken);
  EXPECT_FALSE(state.databaseChangeToken);
  EXPECT_EQ(state.schemaVersion, 2);
  state.save(file);
  EXPECT_EQ(written()["schemaVersion"], 2);
}

TEST_F(SyncStateTest, UnusableFileGivesAFreshStateAndAMessage) {
  const char* files[] = {
      R"({"lastSyncedHashes":[],"schemaVersion":3})",                            // no pendingDeletes
      R"({"lastSyncedHashes":{},"pendingDeletes":[],"schemaVersion":3})",        // wrong form
      R"({"lastSyncedHashes":[],"pendingDeletes":[],"schemaVersion":"three"})",  // wrong type
      "not json",
  };
  for (const char* text : files) {
    write(text);
    log::Capture capture;
    // One bad or missing required key discards the whole file; nothing is taken over from its
    // readable parts.
    EXPECT_EQ(SyncState::load(file), SyncState{}) << text;
    EXPECT_TRUE(capture.contains("\u26A0\uFE0F [Sync] Failed to load sync state, starting fresh: ")) << text;
  }
}

TEST_F(SyncStateTest, FailedSaveIsPrinted) {
  write("x");
  log::Capture capture;
  // The parent of this path is a regular file, so the save cannot succeed. It has to return
  // normally and report the failure in the log.
  SyncState{}.save(file / "inside-a-file.json");
  EXPECT_TRUE(capture.contains("\u274C [Sync] Failed to save sync state: "));
}

}  // namespace
}  // namespace lw

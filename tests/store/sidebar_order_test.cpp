/*
 * Checks how a preferred order of workspace ids is read from a JSON array, merged with the ids
 * that exist, and changed by moves. Most tests prepare the file in a temporary folder, load a
 * store from it and look at the order it gives. Where a move should be saved, the file's text or a
 * second load shows what reached the disk. The existing ids are passed in at each call, so the
 * file may list ids that are gone or lack new ones.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/log.h"
#include "store/workspace_sidebar_order_store.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

const Uuid A = *Uuid::parse("AAAAAAAA-0000-0000-0000-000000000001");
const Uuid B = *Uuid::parse("BBBBBBBB-0000-0000-0000-000000000002");
const Uuid C = *Uuid::parse("CCCCCCCC-0000-0000-0000-000000000003");
// Left out of every list of existing workspaces below, so it plays the deleted or unknown id.
const Uuid D = *Uuid::parse("DDDDDDDD-0000-0000-0000-000000000004");

struct Fixture : ::testing::Test {
  files::TemporaryDirectory dir;
  // Initialized from dir, which therefore has to be declared first. The Larchwise folder does not
  // exist until something writes the file.
  fs::path file = dir.path() / "Larchwise" / "workspace_sidebar_order_v1.json";
  // A failed assertion here returns only from this helper. The test is marked failed but runs on.
  void writeOrder(std::string_view text) { ASSERT_TRUE(files::writeAtomically(file, text)); }
  std::string fileText() { return files::readWholeFile(file).valueOr("<missing>"); }
};

using SidebarOrderFile = Fixture;

// One bad element rejects the whole array: if the valid C before the 3 were kept, the result would
// be C, A, B.
TEST_F(SidebarOrderFile, MalformedFilesGiveTheStoredOrder) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"not json", "[\"AAAAAAAA"},
      {"object instead of array", "{\"a\":\"AAAAAAAA-0000-0000-0000-000000000001\"}"},
      {"element that is not a string", "[\"CCCCCCCC-0000-0000-0000-000000000003\", 3]"},
      {"strings that are not ids", "[\"first\", \"second\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeOrder(c.text);
    auto store = WorkspaceSidebarOrderStore::load(file);
    EXPECT_EQ(store.orderedProfiles({A, B, C}), (std::vector<Uuid>{A, B, C}));
  }
}

TEST_F(SidebarOrderFile, MissingFileGivesStoredOrderAndTheFirstMoveCreatesFolderAndFile) {
  auto store = WorkspaceSidebarOrderStore::load(file);
  EXPECT_EQ(store.orderedProfiles({A, B, C}), (std::vector<Uuid>{A, B, C}));
  // One step up swaps C with B, and the complete new order is written, not just the moved id.
  store.moveStep(C, -1, {A, B, C});
  EXPECT_EQ(fileText(), "[\"" + A.str() + "\",\"" + C.str() + "\",\"" + B.str() + "\"]");
  EXPECT_EQ(WorkspaceSidebarOrderStore::load(file).preferredIDs(), (std::vector<Uuid>{A, C, B}));
}

TEST_F(SidebarOrderFile, PreferredIdsComeFirstThenNewOnesInStoredOrder) {
  // C twice, lower-case text accepted, a deleted id (D) still listed.
  writeOrder("[\"" + C.lowerStr() + "\",\"" + D.str() + "\",\"" + C.str() + "\",\"" + A.str() + "\"]");
  auto store = WorkspaceSidebarOrderStore::load(file);
  // The first mention of C counts and the second is dropped. D stays in the preferred list, but is
  // skipped when existing workspaces are ordered; B is not listed and follows at the end.
  EXPECT_EQ(store.preferredIDs(), (std::vector<Uuid>{C, D, A}));
  EXPECT_EQ(store.orderedProfiles({A, B, C}), (std::vector<Uuid>{C, A, B}));
  EXPECT_EQ(store.orderedProfiles({B, B, A}), (std::vector<Uuid>{A, B})) << "duplicates placed once";

  // After any move the file names only existing workspaces.
  store.moveStep(A, 1, {A, B, C});
  // The visible order was C, A, B. Moving A down one gives C, B, A, and D disappears from the
  // file.
  EXPECT_EQ(fileText(), "[\"" + C.str() + "\",\"" + B.str() + "\",\"" + A.str() + "\"]");
}

struct MoveCase {
  const char* name;
  std::set<int> positions;
  // Counted as a gap between the rows before the move: row 0 to 2 lands in front of the old row 2,
  // giving B, A, C. The length itself is the last gap, and larger values are refused.
  int destination;
  std::vector<Uuid> expected;  // empty: nothing moves and nothing is written
};

TEST_F(SidebarOrderFile, MoveTable) {
  const std::vector<Uuid> ids{A, B, C};
  const MoveCase cases[] = {
      {"first row to 2", {0}, 2, {B, A, C}},
      {"last row to 0", {2}, 0, {C, A, B}},
      {"rows 0 and 2 to 1", {0, 2}, 1, {A, C, B}},
      {"destination equal to the length is the end", {0}, 3, {B, C, A}},
      {"destination above the length", {0}, 4, {}},
      {"negative destination", {0}, -1, {}},
      {"no positions", {}, 1, {}},
      {"position out of range", {3}, 0, {}},
      {"negative position", {-1}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a file, so the file's existence afterwards tells whether the move
    // was written.
    fs::remove(file);
    auto store = WorkspaceSidebarOrderStore::load(file);
    store.move(c.positions, c.destination, ids);
    if (c.expected.empty()) {
      EXPECT_FALSE(fs::exists(file));
      EXPECT_EQ(store.orderedProfiles(ids), ids);
    } else {
      EXPECT_EQ(store.orderedProfiles(ids), c.expected);
      EXPECT_EQ(WorkspaceSidebarOrderStore::load(file).preferredIDs(), c.expected);
    }
  }
}

TEST_F(SidebarOrderFile, StepsAndCanMoveAgree) {
  const std::vector<Uuid> ids{A, B, C};
  struct Case {
    const char* name;
    Uuid id;
    // -1 is up and 1 is down; other distances are refused.
    int step;
    std::vector<Uuid> expected;  // empty: cannot move
  } cases[] = {
      {"up from the first row", A, -1, {}},
      {"down from the last row", C, 1, {}},
      {"a step of 2", A, 2, {}},
      {"an unknown id", D, 1, {}},
      {"down from the first row", A, 1, {B, A, C}},
      {"up from the last row", C, -1, {A, C, B}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    auto store = WorkspaceSidebarOrderStore::load(file);
    // The answer must match what moveStep then does: a refused step changes no order and creates
    // no file.
    EXPECT_EQ(store.canMove(c.id, c.step, ids), !c.expected.empty());
    store.moveStep(c.id, c.step, ids);
    EXPECT_EQ(store.orderedProfiles(ids), c.expected.empty() ? ids : c.expected);
    EXPECT_EQ(fs::exists(file), !c.expected.empty());
  }
}

TEST_F(SidebarOrderFile, OrdersRecordsAndKeepsTheLaterOfTwoWithOneId) {
  struct Row {
    Uuid id;
    std::string name;
  };
  writeOrder("[\"" + B.str() + "\"]");
  auto store = WorkspaceSidebarOrderStore::load(file);
  // B is preferred and comes first. A occurs twice, and its later record, a2, is the one kept.
  auto rows = store.orderProfilesBySidebarOrder(std::vector<Row>{{A, "a1"}, {B, "b"}, {A, "a2"}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "b");
  EXPECT_EQ(rows[1].name, "a2");
}

TEST_F(SidebarOrderFile, AFailedWriteIsLoggedAndTheOrderKeptInMemory) {
  // A regular file stands where the folder is needed, so creating the order file fails even for
  // root, which permission bits would not stop.
  ASSERT_TRUE(files::writeAtomically(dir.path() / "blocker", "a file where the folder should be"));
  auto store = WorkspaceSidebarOrderStore::load(dir.path() / "blocker" / "order.json");
  log::Capture capture;
  store.persist({B, A});
  EXPECT_TRUE(capture.contains("❌ WorkspaceSidebarOrderStore: failed to persist sidebar order: "));
  EXPECT_EQ(store.preferredIDs(), (std::vector<Uuid>{B, A}));
}

TEST_F(SidebarOrderFile, UniqueIdsSkipWordsAndRepeatsAndShareTheSeenSet) {
  // Both input and output: ids already in it are skipped and newly returned ones are added, which
  // lets several lists be read as one.
  std::unordered_set<Uuid> seen;
  EXPECT_EQ(WorkspaceSidebarOrderStore::uniqueWorkspaceIDs({"word", A.str(), A.lowerStr(), B.str()}, seen),
            (std::vector<Uuid>{A, B}));
  EXPECT_EQ(seen, (std::unordered_set<Uuid>{A, B}));
  // A second list read against the same set yields only ids not seen before.
  EXPECT_EQ(WorkspaceSidebarOrderStore::uniqueWorkspaceIDs({B.str(), C.str()}, seen), std::vector<Uuid>{C});

  // Valid JSON with the wrong elements, no text at all, and an empty array all give no preference.
  for (const char* text : {"[1, 2]", "", "[]"}) {
    SCOPED_TRACE(text);
    writeOrder(text);
    EXPECT_TRUE(WorkspaceSidebarOrderStore::readPreferredIDs(file).empty());
  }
}

}  // namespace
}  // namespace lw

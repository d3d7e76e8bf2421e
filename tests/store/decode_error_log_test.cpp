// What the store logs about files it cannot decode names where and what, never what the file holds:
// the former container's file holds credentials.

#include "base/log.h"
#include "store_fixture.h"

namespace lw::testing {
namespace {

using DecodeErrorLog = StoreFixture;

TEST_F(DecodeErrorLog, NeitherTheOverlayReaderNorTheContainerImportQuotesTheFile) {
  struct Case {
    const char* name;
    bool container;  // else the overlay file, beside a good workspace file
    std::string bytes;
  } cases[] = {
      {"overlay key that is not a UUID", false, R"(["hunter2-secret",{}])"},
      {"overlay value of an unknown kind", false,
       R"(["E621E1F8-C36C-495A-93FC-0C247A3E6E5F",{"spaceConflictPolicy":"hunter2-secret"}])"},
      {"container id that is not a UUID", true, R"([{"id":"hunter2-secret"}])"},
      {"container number out of range", true, R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","x":1e999}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp.path() / "share");
    fs::remove_all(tmp.path() / "Library");
    if (c.container) {
      write(*paths.containerProfilesFile(), c.bytes);
    } else {
      writeStore({workspace("A")});
      write(overlayFile(), c.bytes);
    }
    log::Capture capture;
    auto store = makeStore();
    EXPECT_FALSE(capture.contains("hunter2")) << ::testing::PrintToString(capture.lines());
    EXPECT_FALSE(capture.contains("999"));
    EXPECT_TRUE(capture.contains(c.container ? "Failed to migrate profiles" : "Could not decode"));
  }
}

}  // namespace
}  // namespace lw::testing

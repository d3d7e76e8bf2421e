/*
 * Checks how os-release text becomes key and value fields, how the major version is drawn from
 * VERSION_ID, and how a file at a given path is read.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "platform/system/os_release.h"

namespace lw::platform {
namespace {

TEST(OsRelease, ParsesQuotedAndBareValues) {
  // The line without an equals sign and the key holding a space are dropped, and the entries
  // around them are still read.
  const auto release = parseOsRelease(
      "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\nPRETTY_NAME='Debian 12'\n"
      "BROKEN\nESCAPED=\"a \\\"quoted\\\" word\"\nbad key=x\n");
  EXPECT_EQ(release.value("NAME"), "Debian GNU/Linux");
  EXPECT_EQ(release.value("ID"), "debian");
  EXPECT_EQ(release.value("PRETTY_NAME"), "Debian 12");
  EXPECT_EQ(release.value("ESCAPED"), "a \"quoted\" word");
  EXPECT_FALSE(release.fields.contains("bad key"));
  EXPECT_EQ(release.majorVersion(), 12);
}

TEST(OsRelease, MajorVersionIsTheLeadingInteger) {
  struct Case {
    const char* text;
    std::int64_t major;
  };
  // Reading stops at the first character that is no digit, so 22.04 gives 22. A word, an empty
  // value and an absent key all give 0.
  for (const auto& c : std::vector<Case>{{"VERSION_ID=22.04", 22},
                                         {"VERSION_ID=\"39\"", 39},
                                         {"VERSION_ID=rolling", 0},
                                         {"VERSION_ID=", 0},
                                         {"NAME=Arch", 0}})
    EXPECT_EQ(parseOsRelease(c.text).majorVersion(), c.major) << c.text;
}

TEST(OsRelease, AnExplicitMissingFileIsEmpty) {
  files::TemporaryDirectory dir;
  // A missing file is no error, and the given path is not swapped for the system's own file.
  EXPECT_TRUE(readOsRelease(dir.path() / "absent").fields.empty());
  ASSERT_TRUE(files::writeAtomically(dir.path() / "os-release", "VERSION_ID=\"11\"\n"));
  EXPECT_EQ(readOsRelease(dir.path() / "os-release").majorVersion(), 11);
}

}  // namespace
}  // namespace lw::platform

// Document texts into workspace options, on a real folder tree.

#include "capture/open_documents.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/files.h"
#include "base/log.h"
#include "platform/apps/running_applications.h"

namespace lw {
namespace {

// Uses real files because filesystemPathKind looks at the disk to tell files, folders and missing
// paths apart.
TEST(OpenDocuments, TextsBecomeFileAndFolderOptions) {
  files::TemporaryDirectory dir;
  const std::string root = dir.path().string();
  std::filesystem::create_directories(dir.path() / "My Folder");
  std::filesystem::create_directories(dir.path() / "Slides.key");
  std::ofstream(dir.path() / "notes.txt") << "n";
  std::ofstream(dir.path() / "plain.md") << "p";

  // Eight texts become four options in the order first seen. The repeat, the deleted file and the
  // empty text drop out. The last two texts decode to the same path, so they count as one
  // document.
  auto options = documentOptions(
      {
          "file://" + root + "/notes.txt",
          "file://" + root + "/notes.txt",  // the same document in a second window
          "file://" + root + "/My%20Folder/",
          root + "/Slides.key",  // a package directory, as a plain path
          "file://" + root + "/deleted.txt", "", "file://localhost" + root + "/plain.md",
          root + "/plain.md",  // the same path once more, unencoded
      },
      filesystemPathKind());

  struct Expected {
    std::string name;
    AppOptionType type;
    std::string value;
  };
  std::vector<Expected> expected{{"notes.txt", AppOptionType::file, root + "/notes.txt"},
                                 {"My Folder", AppOptionType::folder, root + "/My Folder"},
                                 {"Slides.key", AppOptionType::file, root + "/Slides.key"},
                                 {"plain.md", AppOptionType::file, root + "/plain.md"}};
  ASSERT_EQ(options.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(options[i].name, expected[i].name);
    EXPECT_EQ(options[i].type, expected[i].type);
    EXPECT_EQ(options[i].value, expected[i].value);
    EXPECT_TRUE(options[i].isEnabled);
  }
  EXPECT_NE(options[0].id, options[1].id);
}

TEST(OpenDocuments, DocumentOptionIsFile) {
  EXPECT_TRUE(documentOptionIsFile("/a/notes.txt", false));
  EXPECT_TRUE(documentOptionIsFile("/a/Makefile", false));
  EXPECT_TRUE(documentOptionIsFile("/a/Slides.key", true));
  EXPECT_FALSE(documentOptionIsFile("/a/Projects", true));
}

TEST(OpenDocuments, TheUnavailableSourceSaysSoOncePerCapture) {
  UnavailableOpenDocumentSource source;
  log::Capture lines;
  EXPECT_TRUE(collectOpenDocuments(source, {.pid = 1, .localizedName = "A"}).empty());
  EXPECT_TRUE(collectOpenDocuments(source, {.pid = 2, .localizedName = "B"}).empty());
  // Two applications were asked through the same source, yet the log holds the notice once.
  EXPECT_EQ(lines.count("open documents are not captured"), 1u);
}

}  // namespace
}  // namespace lw

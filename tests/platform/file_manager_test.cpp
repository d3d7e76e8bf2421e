#include <gtest/gtest.h>

#include "platform/filemanager/file_manager.h"

namespace lw {
namespace {

TEST(FileManager, ShowItemsCarriesOneEncodedFileURI) {
  const std::filesystem::path file = "/home/u/My Data,old/syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json";
  auto argv = showItemsCommand(file);
  ASSERT_EQ(argv.size(), 10u);
  EXPECT_EQ(argv[0], "dbus-send");
  EXPECT_EQ(argv[8],
            "array:string:file:///home/u/My%20Data%2Cold/"
            "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json");
  EXPECT_EQ(fileURI("/tmp/\xC3\xA9"), "file:///tmp/%C3%A9");
  EXPECT_EQ(openFolderCommand(file), (std::vector<std::string>{"xdg-open", "/home/u/My Data,old"}));
}

}  // namespace
}  // namespace lw

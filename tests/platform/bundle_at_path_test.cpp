/*
 * Looks up application identities by path in a scratch tree and compares them with fixed results.
 * Two valid desktop files and a Firefox executable give an identifier. A desktop file of type
 * Link, an executable without a known application, a missing file, a directory and an empty path
 * all give nullopt.
 */
#include "platform/apps/bundle_at_path.h"

#include <gtest/gtest.h>

#include "support/app_tree.h"

namespace lw::apps {
namespace {

TEST(BundleIdentifierAtPath, ReadsTheIdentityFromTheFileAtThePath) {
  testing::AppTree tree;
  auto editor = tree.writeApp(tree.systemApplications(), "org.example.Editor.desktop", "Editor", "editor");
  auto browser = tree.writeApp(tree.systemApplications(), "firefox-esr.desktop", "Firefox", "firefox-esr");
  auto broken = tree.writeDesktopFile(tree.systemApplications(), "broken.desktop", "[Desktop Entry]\nType=Link\n");
  auto unknownTool = tree.writeExecutable("/usr/bin/some-tool");
  auto firefox = tree.writeExecutable("/usr/bin/firefox");

  EXPECT_EQ(bundleIdentifierAtPath(editor.string()), "org.example.Editor");
  // The identifier need not be the file name without its suffix: firefox-esr.desktop gives the
  // same one as the firefox executable below.
  EXPECT_EQ(bundleIdentifierAtPath(browser.string()), "org.mozilla.firefox");
  EXPECT_EQ(bundleIdentifierAtPath(broken.string()), std::nullopt);
  EXPECT_EQ(bundleIdentifierAtPath(unknownTool.string()), std::nullopt);
  EXPECT_EQ(bundleIdentifierAtPath(firefox.string()), "org.mozilla.firefox");
  EXPECT_EQ(bundleIdentifierAtPath((tree.root() / "gone.desktop").string()), std::nullopt);
  EXPECT_EQ(bundleIdentifierAtPath(tree.systemApplications().string()), std::nullopt);
  EXPECT_EQ(bundleIdentifierAtPath(""), std::nullopt);
}

}  // namespace
}  // namespace lw::apps

/*
 * Pins down how a path becomes an app identity, using a temporary tree of desktop files and
 * executables. A desktop file answers with its id less the suffix, or with the well-known identity
 * that id maps to, while an executable answers only when its file name is a known one.
 */
#include "platform/apps/app_identity_at_path.h"

#include <gtest/gtest.h>

#include "support/app_tree.h"

namespace lw::apps {
namespace {

TEST(AppIdentityAtPath, ReadsTheIdentityFromTheFileAtThePath) {
  testing::AppTree tree;
  auto editor = tree.writeApp(tree.systemApplications(), "org.example.Editor.desktop", "Editor", "editor");
  auto browser = tree.writeApp(tree.systemApplications(), "firefox-esr.desktop", "Firefox", "firefox-esr");
  auto broken = tree.writeDesktopFile(tree.systemApplications(), "broken.desktop", "[Desktop Entry]\nType=Link\n");
  auto unknownTool = tree.writeExecutable("/usr/bin/some-tool");
  auto firefox = tree.writeExecutable("/usr/bin/firefox");

  EXPECT_EQ(appIdentityAtPath(editor.string()), "org.example.Editor");
  EXPECT_EQ(appIdentityAtPath(browser.string()), "org.mozilla.firefox");
  EXPECT_EQ(appIdentityAtPath(broken.string()), std::nullopt);
  EXPECT_EQ(appIdentityAtPath(unknownTool.string()), std::nullopt);
  EXPECT_EQ(appIdentityAtPath(firefox.string()), "org.mozilla.firefox");
  // A missing file, a folder and an empty path all end in nullopt rather than an error.
  EXPECT_EQ(appIdentityAtPath((tree.root() / "gone.desktop").string()), std::nullopt);
  EXPECT_EQ(appIdentityAtPath(tree.systemApplications().string()), std::nullopt);
  EXPECT_EQ(appIdentityAtPath(""), std::nullopt);
}

}  // namespace
}  // namespace lw::apps

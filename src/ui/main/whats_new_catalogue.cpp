/*
 * Assembles the list of versions and features for the What's New screen, highest version first,
 * with titles and descriptions looked up in the string table. Web addresses come from
 * WhatsNewAddresses and pass through secureOrigin before a path is added. An address that fails
 * that check costs only what depends on it: a link, a start action or a video address is left
 * empty, while the feature itself stays in the list.
 */
#include "ui/main/whats_new_catalogue.h"

#include <string_view>

#include "base/string_table.h"

namespace lw {

namespace {

// Starts with a slash because secureOrigin strips the trailing ones from what it is appended to.
constexpr std::string_view kStorePath = "/quenby_dastrel/larchwise";

// An origin the catalogue may use: https only, without a trailing slash.
std::optional<std::string> secureOrigin(std::string text) {
  // The scheme alone is 8 characters, so a text of that length or less has no host. The comparison
  // is case-sensitive, and an empty text is refused here too, which keeps back() below valid.
  if (text.rfind("https://", 0) != 0 || text.size() <= 8) return std::nullopt;
  while (text.back() == '/') text.pop_back();
  return text;
}

// Gives nothing when the media host is unusable. The caller still stores that empty value in its
// RemoteVideo, so code that shows the feature must expect a video without an address.
std::optional<std::string> remoteVideo(const WhatsNewAddresses& addresses, std::string_view path) {
  auto host = secureOrigin(addresses.mediaHost);
  if (!host) return std::nullopt;
  return *host + std::string(path);
}

}  // namespace

// The three values are build-time macros, matched to the members by position. Nothing is checked
// here; each address is tested when a page or video is built from it.
WhatsNewAddresses WhatsNewAddresses::fromBuild() {
  return {LARCHWISE_WEBSITE_URL, LARCHWISE_WHATSNEW_MEDIA_URL, LARCHWISE_LAUNCHER_STORE_URL};
}

// Empty when the store address is not https. The registry then leaves out both the link and the
// start action that would open it.
std::optional<std::string> launcherStorePage(const WhatsNewAddresses& addresses) {
  auto host = secureOrigin(addresses.launcherStore);
  if (!host) return std::nullopt;
  return *host + std::string(kStorePath);
}

// The path is fixed and keeps its closing slash; an unusable website address gives no page at all.
std::optional<std::string> releaseNotesPage(const WhatsNewAddresses& addresses) {
  auto site = secureOrigin(addresses.website);
  if (!site) return std::nullopt;
  return *site + "/release-notes/";
}

// Shortens an address for display: the scheme goes, then the first label of a host that has at
// least two dots. So a.b.c/x becomes b.c/x, while b.c/x stays whole. The path is kept, and a text
// without a scheme is handled the same way.
std::string linkLabel(const std::string& url) {
  std::string_view rest = url;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  // Without a slash this is npos, and substr then takes the whole rest as the host. Dots in the
  // path must not count, which is why the host is cut out first.
  const auto pathStart = rest.find('/');
  const std::string_view host = rest.substr(0, pathStart);
  // A bare domain keeps its name; only a longer host loses its first label.
  if (auto dot = host.find('.'); dot != std::string_view::npos && host.find('.', dot + 1) != std::string_view::npos)
    rest.remove_prefix(dot + 1);
  // Copied out, since rest only points into the caller's url.
  return std::string(rest);
}

// Builds the whole registry anew on each call, so the texts are those the given string table
// returns at that moment. Versions are written out one by one; a new one also has to be added to
// the return at the end.
std::vector<WhatsNewVersion> makeWhatsNewRegistry(const StringTable& strings, const WhatsNewAddresses& addresses) {
  // Worked out once, because the 2.0 entry uses it twice: for the link on a feature and for the
  // start action.
  const auto store = launcherStorePage(addresses);
  // Derives both string keys from one stem: whatsnew.2_0.setup is looked up as
  // whatsnew.2_0.setup.title and whatsnew.2_0.setup.desc. Renaming a stem therefore breaks the
  // match with existing table entries. The last field, the link, starts empty and is filled in
  // afterwards where needed.
  auto feature = [&strings](std::string id, const char* key, const char* title, const char* titleComment,
                            const char* description, const char* descriptionComment, WhatsNewFeature::Media media) {
    return WhatsNewFeature{std::move(id), strings.text(std::string(key) + ".title", title, titleComment),
                           strings.text(std::string(key) + ".desc", description, descriptionComment), std::move(media),
                           std::nullopt};
  };

  // The empty third field means this version has no start action.
  WhatsNewVersion v233{"2.3.3", {}, std::nullopt};
  v233.features.push_back(feature(
      "workspace-reordering", "whatsnew.2_3_3.reordering", "Reorder your workspaces",
      "What's New v2.3.3 workspace reordering title",
      "Drag your most-used workspaces to the top. The new order stays in sync between the sidebar and tray menu.",
      "What's New v2.3.3 workspace reordering description",
      WhatsNewFeature::RemoteVideo{remoteVideo(addresses, "/larchwise/sidebar-reordering.mp4")}));
  v233.features.push_back(
      feature("replace-workspace", "whatsnew.2_3_3.replace", "Replace a workspace with your current setup",
              "What's New v2.3.3 replace workspace title",
              "Capture what\u2019s open now and replace an existing workspace without changing its "
              "name, icon, color, or place in the list.",
              "What's New v2.3.3 replace workspace description",
              WhatsNewFeature::RemoteVideo{remoteVideo(addresses, "/larchwise/replace-workspace-demo.mp4")}));

  // One pair of comments serves all the features of this version, unlike 2.3.3, where each text
  // has its own.
  const char* v20Title = "What's New v2.0 feature title";
  const char* v20Description = "What's New v2.0 feature description";
  WhatsNewVersion v20{"2.0", {}, std::nullopt};
  v20.features.push_back(feature("raycast-integration", "whatsnew.2_0.raycast", "Launch workspaces from Raycast",
                                 v20Title,
                                 "Larchwise now plugs into Raycast \u2014 search any workspace and switch your entire "
                                 "context without touching the tray menu.",
                                 v20Description, WhatsNewFeature::Video{"raycast-feature-demo"}));
  v20.features.push_back(
      feature("raycast-setup", "whatsnew.2_0.setup", "Install the Raycast extension", v20Title,
              "Open the extension page below and follow the SETUP section to add Larchwise to Raycast.", v20Description,
              WhatsNewFeature::Symbol{"puzzlepiece.extension.fill"}));
  // back() is the feature pushed just above, so this must stay directly after it; with another
  // push in between, the link would land on the wrong entry.
  if (store) v20.features.back().link = WhatsNewFeature::FeatureLink{linkLabel(*store), *store};
  v20.features.push_back(feature("raycast-enable", "whatsnew.2_0.enable", "Enable it in Settings", v20Title,
                                 "Open Settings \u2192 Integrations and turn on Raycast Integration to start launching "
                                 "workspaces from Raycast.",
                                 v20Description, WhatsNewFeature::Symbol{"switch.2"}));
  // Opens the same page as the link above, and is likewise absent without a usable store address.
  if (store) v20.getStartedAction = GetStartedAction{GetStartedAction::OpenURL{*store}};

  const char* v12Title = "What's New v1.2 feature title";
  const char* v12Description = "What's New v1.2 feature description";
  // The start action opens Settings on the sync tab. It needs no web address, so it is set
  // unconditionally.
  WhatsNewVersion v12{"1.2.0", {}, GetStartedAction{GetStartedAction::OpenSettings{SettingsTab::sync}}};
  v12.features.push_back(feature("icloud-sync", "whatsnew.1_2.icloud", "Workspace Sync", v12Title,
                                 "Seamless workspace synchronization across your computers through your sync server.",
                                 v12Description, WhatsNewFeature::Video{"icloud-sync"}));
  v12.features.push_back(feature("usage-analytics", "whatsnew.1_2.analytics", "Usage Analytics", v12Title,
                                 "Integrated analytics with a privacy-first, opt-in experience.", v12Description,
                                 WhatsNewFeature::Video{"usage-analytics"}));

  // This application's first release: what it is for, in its own pictures.
  const char* v010Title = "What's New v0.1.0 feature title";
  const char* v010Description = "What's New v0.1.0 feature description";
  // Here the start action leads to the shortcuts tab, and the pictures are named images, so
  // nothing in this version depends on the configured addresses.
  WhatsNewVersion v010{"0.1.0", {}, GetStartedAction{GetStartedAction::OpenSettings{SettingsTab::shortcuts}}};
  v010.features.push_back(feature("workspaces", "whatsnew.0_1_0.workspaces", "Your whole setup as a workspace",
                                  v010Title,
                                  "A workspace keeps your applications, browser profiles and their tabs, folders, "
                                  "links and where each window sits, across monitors and Desktops.",
                                  v010Description, WhatsNewFeature::Image{"whatsnew-workspaces"}));
  v010.features.push_back(feature("restore", "whatsnew.0_1_0.restore", "Back to work with one action", v010Title,
                                  "Choose a workspace in the sidebar, the tray menu, with its hotkey or from your "
                                  "launcher, and everything opens where it was.",
                                  v010Description, WhatsNewFeature::Image{"whatsnew-restore"}));
  v010.features.push_back(feature("capture", "whatsnew.0_1_0.capture", "Capture what is open now", v010Title,
                                  "Save the windows, tabs and folders open right now as a new workspace, then "
                                  "adjust it in the editor.",
                                  v010Description, WhatsNewFeature::Image{"whatsnew-capture"}));

  // The order here is the order of the result. The moves spare one copy of each version; the
  // vector still copies its elements out of the braced list.
  return {std::move(v233), std::move(v20), std::move(v12), std::move(v010)};
}

}  // namespace lw

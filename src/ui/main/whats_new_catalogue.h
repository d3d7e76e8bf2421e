#pragma once
// The built-in release notes: one entry per release with something to present, its features in
// slide order and an optional closing action. Texts come from the string table with English
// defaults; addresses from the build settings (an empty one leaves out what needs it). Qt-free.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/settings/settings_tab.h"

namespace lw {

class StringTable;

struct WhatsNewFeature {
  struct FeatureLink {
    std::string label;  // shown verbatim
    std::string url;
  };
  struct Video {  // a video among the application's resources, by base name
    std::string name;
  };
  struct RemoteVideo {  // streamed from the media host; none without a host
    std::optional<std::string> url;
  };
  struct Image {
    std::string name;
  };
  struct Symbol {
    std::string systemName;
  };
  using Media = std::variant<Video, RemoteVideo, Image, Symbol>;

  std::string id;  // the slide's identity and its analytics "slide_id"
  std::string title;
  std::string description;
  Media media;
  std::optional<FeatureLink> link;
};

struct GetStartedAction {
  struct OpenSettings {
    SettingsTab tab;
  };
  struct OpenURL {
    std::string url;
  };
  struct Custom {
    std::string label;
    std::function<void()> action;
  };
  std::variant<OpenSettings, OpenURL, Custom> kind;
};

struct WhatsNewVersion {
  std::string version;  // compared character for character with the running version
  std::vector<WhatsNewFeature> features;
  std::optional<GetStartedAction> getStartedAction;

  // The sheet's pages: one per feature, and the closing page when there is an action.
  std::size_t pageCount() const { return features.size() + (getStartedAction ? 1 : 0); }
};

// Secure web origins ("https://host"); anything else counts as absent.
struct WhatsNewAddresses {
  std::string website;
  std::string mediaHost;
  std::string launcherStore;

  // From the build settings LARCHWISE_WEBSITE_URL, LARCHWISE_WHATSNEW_MEDIA_URL and
  // LARCHWISE_LAUNCHER_STORE_URL.
  static WhatsNewAddresses fromBuild();
};

// The launcher extension's page in the store, and its display form: no scheme and no first label
// of the host ("https://www.store.example/a" shows "store.example/a").
std::optional<std::string> launcherStorePage(const WhatsNewAddresses& addresses);
std::string linkLabel(const std::string& url);
// The product site's release-notes page ("<site>/release-notes/"); none without a secure site.
std::optional<std::string> releaseNotesPage(const WhatsNewAddresses& addresses);

// Every entry, newest first, with its texts looked up now.
std::vector<WhatsNewVersion> makeWhatsNewRegistry(const StringTable& strings, const WhatsNewAddresses& addresses);

}  // namespace lw

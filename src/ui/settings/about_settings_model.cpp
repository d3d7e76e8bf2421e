/*
 * Builds the texts, links and library credits of the About page from plain strings, so the view
 * only has to lay them out. Missing values are replaced or left out here.
 */
#include "ui/settings/about_settings_model.h"

#include "model/launch_rules.h"

namespace lw {

std::string AboutSettingsModel::versionText() const {
  // The parentheses matter: + binds tighter than ?:, so without them the condition would be a
  // non-null pointer and the result always "1.0.0".
  return "Version " + (appVersion.empty() ? std::string("1.0.0") : appVersion);
}

std::string AboutSettingsModel::buildText() const {
  return "(" + (buildNumber.empty() ? std::string("1") : buildNumber) + ")";
}

// Gives zero to two entries, Website first. The view drops its whole group when the list is empty.
std::vector<AboutLink> AboutSettingsModel::links() const {
  std::vector<AboutLink> result;
  // An address that is not absolute could only fail to open.
  if (launch::isAbsoluteUrlWithScheme(websiteURL))
    result.push_back({"Website", "Visit our official website", "globe", websiteURL});
  if (launch::isAbsoluteUrlWithScheme(feedbackURL))
    result.push_back({"Send Feedback", "Share your thoughts and suggestions", "envelope", feedbackURL});
  return result;
}

std::string AboutSettingsModel::licensesNote() const {
  // The folder goes in as it stands with a full stop right behind it: "/usr/share/doc" ends the
  // note as "installed in /usr/share/doc."
  return "Larchwise links these open source libraries dynamically; the system provides them. Their full "
         "license texts are installed in " +
         licensesFolder + ".";
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<LicenseEntry>& AboutSettingsModel::acknowledgements() {
  // What the application links (and expat, which the desktop libraries under Qt load). Each has its
  // licence text installed from the system's copyright file.
  static const std::vector<LicenseEntry> kEntries{
      {"Qt 6", "LGPL-3.0",
       "Application framework (Core, Gui, Widgets, Network, D-Bus, SVG, Multimedia). Linked dynamically, so it can be "
       "replaced by any compatible build of Qt."},
      {"GStreamer", "LGPL-2.1", "Media playback under Qt Multimedia, for the What's New videos."},
      {"rlottie", "LGPL-2.1+", "Playing the What's New animations."},
      {"JSON for Modern C++ (nlohmann/json)", "MIT License", "Reading and writing JSON."},
      {"OpenSSL", "Apache-2.0", "SHA-256 hashes and secure connections."},
      {"libcurl", "curl License", "HTTPS requests."},
      {"ICU", "Unicode License", "Text boundaries and emoji names."},
      {"libxcb and the XCB utilities", "MIT License", "The X11 connection: windows, monitors and key grabs."},
      {"libpq", "PostgreSQL License", "The connection to the sync server."},
      {"Expat", "MIT License", "XML parsing for the desktop's font and message-bus libraries."},
  };
  return kEntries;
}

}  // namespace lw

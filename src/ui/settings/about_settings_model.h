#pragma once
// What the About page shows, free of Qt: the identity texts, the links that this build has an
// address for, and the libraries the application links with their licences.

#include <string>
#include <vector>

namespace lw {

struct AboutLink {
  std::string title;
  std::string subtitle;
  std::string icon;  // a symbol of the catalogue
  std::string url;
};

struct LicenseEntry {
  std::string name;
  std::string license;
  std::string description;
};

struct AboutSettingsModel {
  static constexpr const char* kName = "Larchwise";
  static constexpr const char* kTagline = "Workspace Manager";
  static constexpr const char* kDescription =
      "Larchwise helps you manage browser profiles and switch between different work contexts seamlessly. "
      "Organize your browsing with profile-specific URLs, applications, and settings.";
  static constexpr const char* kCopyright = "Copyright © 2026 the Larchwise developers.";
  static constexpr const char* kLicensesButton = "Open Source Licenses…";

  std::string appVersion;   // "1.0.0" when empty
  std::string buildNumber;  // "1" when empty
  std::string websiteURL;   // empty: no Website row
  std::string feedbackURL;  // empty: no Send Feedback row
  std::string licensesFolder;

  std::string versionText() const;  // "Version 0.1.0"
  std::string buildText() const;    // "(1)"
  std::vector<AboutLink> links() const;
  // The note under the list: where the full texts are installed.
  std::string licensesNote() const;

  static const std::vector<LicenseEntry>& acknowledgements();
};

}  // namespace lw

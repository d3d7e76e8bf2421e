#pragma once
// The AWS profile names configured in the user's AWS config and shared-credentials files. Only
// section headers are read: no key, value or secret of either file is kept.
//
// It lives with the store rather than beside the pickers because the store's one-time
// environment migration needs it and the core may not link the Qt views.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

struct AWSProfileSupport {
  using Environment = std::map<std::string, std::string>;

  // Sorted by code point of the canonical (NFC) forms, each name once; empty when nothing is found.
  static std::vector<std::string> listProfileNames(const std::filesystem::path& home, const Environment& environment);

  // "AWS_CONFIG_FILE" / "AWS_SHARED_CREDENTIALS_FILE" when set and not empty ("~" and a leading
  // "~/" stand for the home folder), else ~/.aws/config and ~/.aws/credentials.
  static std::string configFilePath(const std::filesystem::path& home, const Environment& environment);
  static std::string credentialsFilePath(const std::filesystem::path& home, const Environment& environment);

  // The profile names in one file's text. In the config file only "default" and "profile <name>"
  // sections are profiles; in the credentials file every section is.
  static std::set<std::string> parseProfileNames(std::string_view content, bool isConfigFile);
};

}  // namespace lw

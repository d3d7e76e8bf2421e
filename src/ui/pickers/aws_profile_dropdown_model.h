#pragma once
// The AWS profile chooser's rules: the names loaded each time it comes on screen, the automatic
// choice of a single profile, the rows the popover lists and its height. Qt-free.

#include <filesystem>
#include <string>
#include <vector>

#include "store/aws_profile_support.h"
#include "ui/editor/binding.h"

namespace lw {

class AWSProfileDropdownModel {
 public:
  // Where the AWS files are looked for: the user's home folder and the process environment.
  struct Sources {
    std::filesystem::path home;
    AWSProfileSupport::Environment environment;
  };

  static constexpr int kPopoverWidth = 280;
  static constexpr std::size_t kSearchFieldThreshold = 6;

  AWSProfileDropdownModel(Binding<std::string> value, bool autoSelectSingle, Sources sources);

  // Reads both files again, logs what it found and, when asked to, chooses a single profile.
  void loadProfiles();
  void selectProfile(const std::string& name);

  const std::vector<std::string>& profiles() const { return profiles_; }
  std::string value() const { return value_(); }
  bool showsSearchField() const { return profiles_.size() >= kSearchFieldThreshold; }
  // The names the popover lists, in the order of `profiles`.
  std::vector<std::string> rowsShown() const;
  int popoverHeight() const;
  // "1 profile", "7 profiles": every name, not only those shown.
  std::string countText() const;

  bool showingPicker() const { return showingPicker_; }
  void setShowingPicker(bool shown) { showingPicker_ = shown; }
  const std::string& searchText() const { return searchText_; }
  void setSearchText(std::string text) { searchText_ = std::move(text); }

  // A list of names as a debugging text: ["a", "b \"c\""], with quotes, backslashes and
  // control characters escaped so a name cannot forge a log line.
  static std::string debugListText(const std::vector<std::string>& names);
  // One name with the same escapes, unquoted.
  static std::string escapedForLog(const std::string& name);

 private:
  Binding<std::string> value_;
  bool autoSelectSingle_;
  Sources sources_;
  std::vector<std::string> profiles_;
  bool showingPicker_ = false;
  std::string searchText_;
};

}  // namespace lw

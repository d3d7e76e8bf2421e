/*
 * Holds the list of AWS profile names, the current choice and the search text, and derives from
 * them what the popup shows. loadProfiles() replaces the list from its sources, and the other
 * results are computed from that list on demand. The choice itself lives in the binding, not here.
 * Names are escaped before they go into the log.
 */
#include "ui/pickers/aws_profile_dropdown_model.h"

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "ui/common/text_rules.h"

namespace lw {

namespace {
constexpr const char* kTag = "AWSPicker";
}  // namespace

AWSProfileDropdownModel::AWSProfileDropdownModel(Binding<std::string> value, bool autoSelectSingle, Sources sources)
    : value_(std::move(value)), autoSelectSingle_(autoSelectSingle), sources_(std::move(sources)) {}

void AWSProfileDropdownModel::loadProfiles() {
  profiles_ = AWSProfileSupport::listProfileNames(sources_.home, sources_.environment);
  log::event("\U0001F50D", kTag,
             "loaded " + std::to_string(profiles_.size()) + " profiles: " + debugListText(profiles_));
  // An existing choice is never replaced here, even if it is not in the list.
  if (autoSelectSingle_ && profiles_.size() == 1 && value_().empty()) {
    value_.set(profiles_.front());
    log::event("\U0001F4CC", kTag, "auto-selected single profile: " + escapedForLog(profiles_.front()));
  }
}

void AWSProfileDropdownModel::selectProfile(const std::string& name) {
  log::event("\U0001F4CC", kTag, "user selected: " + escapedForLog(name));
  value_.set(name);
  showingPicker_ = false;
  // A choice ends the search, so the next opening lists every profile.
  searchText_.clear();
}

std::vector<std::string> AWSProfileDropdownModel::rowsShown() const {
  // Below six profiles there is no search field, so leftover search text is ignored; otherwise it
  // would hide rows with no way to clear it.
  if (!showsSearchField() || searchText_.empty()) return profiles_;
  std::vector<std::string> rows;
  std::copy_if(profiles_.begin(), profiles_.end(), std::back_inserter(rows),
               [this](const std::string& name) { return text::containsIgnoringCase(name, searchText_); });
  return rows;
}

int AWSProfileDropdownModel::popoverHeight() const {
  const int rows = static_cast<int>(rowsShown().size());
  // Three profiles give 36 * 3 + 60 = 168. Eight give 36 * 8 + 100 = 388, which is cut to 360 and
  // scrolls. Filtering lowers the row count but keeps the 100, since the field depends on the full
  // list.
  return std::min(360, 36 * rows + (showsSearchField() ? 100 : 60));
}

std::string AWSProfileDropdownModel::countText() const {
  return std::to_string(profiles_.size()) + " profile" + (profiles_.size() == 1 ? "" : "s");
}

std::string AWSProfileDropdownModel::escapedForLog(const std::string& name) {
  std::string out;
  for (char c : name) {
    // char may be signed; without the cast, UTF-8 bytes from 0x80 up could be negative and be
    // escaped as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char escaped[12];
      std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(u));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::string AWSProfileDropdownModel::debugListText(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"' + escapedForLog(names[i]) + '"';
  }
  return out + "]";
}

}  // namespace lw

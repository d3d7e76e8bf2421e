#pragma once
// The entries of the "When Larchwise starts" picker and which of them the stored text selects.
// Reading never writes: a stored workspace that is gone, or text that is no action, shows
// "Do nothing" and stays stored until the user picks an entry. Qt-free.

#include <string>
#include <string_view>
#include <vector>

#include "base/uuid.h"

namespace lw {

struct StartupWorkspace {
  Uuid id;
  std::string name;
};

class StartupWorkspacePickerModel {
 public:
  static constexpr const char* kStartupWorkspaceActionKey = "startupWorkspaceAction";

  struct Entry {
    enum class Kind { item, divider } kind = Kind::item;
    std::string tag;  // what choosing the entry stores
    std::string title;
    bool operator==(const Entry&) const = default;
  };

  // "Do nothing", "Last used workspace", then a divider and the workspaces in order, if any.
  static std::vector<Entry> entries(const std::vector<StartupWorkspace>& workspaces);
  // The tag of the entry the stored text selects.
  static std::string selectedTag(std::string_view stored, const std::vector<StartupWorkspace>& workspaces);
};

}  // namespace lw

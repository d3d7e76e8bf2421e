#pragma once
// The environment section's rules and its item catalogue: search, grouping by category, the item
// each entry adds, deletes by id, pasted variables appended, and the editor's add request.
// Qt-free.

#include <map>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "model/application_info.h"
#include "ui/editor/binding.h"

namespace lw {

// One entry of a catalogue sheet; `name` is its identity within its list.
struct EnvironmentItem {
  std::string name;
  AppOptionType type;
  std::string description;
  std::string icon;
  std::string category;
};

// The kind badge of a catalogue row.
struct EnvironmentKindBadge {
  const char* label;
  const char* color;  // a standard named colour
};
EnvironmentKindBadge environmentKindBadge(AppOptionType type);

const std::vector<EnvironmentItem>& environmentCatalogue();

// Entries whose name, description or category contains the search text (letter case ignored by the
// user's locale), in catalogue order; all of them for an empty search.
std::vector<EnvironmentItem> filteredItems(const std::vector<EnvironmentItem>& catalogue,
                                           const std::string& searchText);
std::map<std::string, std::vector<EnvironmentItem>> itemsByCategory(const std::vector<EnvironmentItem>& filtered);
// Ascending by the code points of their canonical forms, not by the locale.
std::vector<std::string> sortedCategories(const std::vector<EnvironmentItem>& filtered);

// The new, enabled, empty item an entry adds.
AppOption makeOption(const EnvironmentItem& item);

class EnvironmentPickerModel {
 public:
  // `addRequest` may be empty: the editor has no way to ask then.
  EnvironmentPickerModel(Binding<std::vector<AppOption>> credentials, Binding<bool> addRequest);

  // The section came on screen: the request's value now is not a request.
  void appeared();
  // Reads the add request again; answers whether it just asked for the picker (and resets it).
  bool takeAddRequest();

  void deleteItem(const Uuid& id);
  void appendPastedItems(const std::vector<AppOption>& items);
  void addItem(const EnvironmentItem& item);

  bool showingEnvironmentPicker() const { return showingEnvironmentPicker_; }
  void setShowingEnvironmentPicker(bool shown) { showingEnvironmentPicker_ = shown; }

 private:
  bool requestValue() const { return addRequest_.get && addRequest_(); }

  Binding<std::vector<AppOption>> credentials_;
  Binding<bool> addRequest_;
  bool appeared_ = false;
  bool lastRequest_ = false;
  bool showingEnvironmentPicker_ = false;
};

}  // namespace lw

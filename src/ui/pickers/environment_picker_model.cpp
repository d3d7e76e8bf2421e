/*
 * Supplies the environment catalogue, the functions that filter, group and order entries, and the
 * state behind the environment section. A search passes through filteredItems first, and its
 * result feeds both itemsByCategory and sortedCategories; makeOption turns a chosen entry into a
 * list item. The model edits the list by reading a copy, changing it and setting it whole. It also
 * turns the request flag into single openings, for which appeared must have run first.
 */
#include "ui/pickers/environment_picker_model.h"

#include <algorithm>

#include "model/unicode_text.h"
#include "ui/common/text_rules.h"

namespace lw {

EnvironmentKindBadge environmentKindBadge(AppOptionType type) {
  switch (type) {
    case AppOptionType::folder:
      return {"Folder", "orange"};
    case AppOptionType::file:
      return {"File", "blue"};
    case AppOptionType::textField:
      return {"Text Field", "green"};
    case AppOptionType::secretField:
      return {"Secret Field", "red"};
    case AppOptionType::terminalCommand:
      return {"Terminal Command", "purple"};
    case AppOptionType::deeplink:
      return {"Deeplink", "cyan"};
    case AppOptionType::dropdown:
      return {"Dropdown", "indigo"};
  }
  return {"", "gray"};
}

// The static vector is built on the first call and lives as long as the process, so callers may
// keep the reference.
const std::vector<EnvironmentItem>& environmentCatalogue() {
  static const std::vector<EnvironmentItem> catalogue{
      {"Set AWS Profile", AppOptionType::dropdown, "Sets $AWS_PROFILE \u2014 picks from ~/.aws/config", "cloud.fill",
       "\U0001F539 Environment"},
      {"Load .env file", AppOptionType::file, "Load environment variables from a .env file at launch", "doc.text.fill",
       "\U0001F539 Environment"},
      {"Custom env var", AppOptionType::textField, "Generic KEY=VALUE \u2014 paste a multi-line block to bulk-add",
       "text.alignleft", "\U0001F539 Environment"},
  };
  return catalogue;
}

std::vector<EnvironmentItem> filteredItems(const std::vector<EnvironmentItem>& catalogue,
                                           const std::string& searchText) {
  // An empty text keeps everything. Otherwise a match in one field is enough: "launch" keeps only
  // the .env entry, through its description, while "environment" keeps all three, through their
  // category.
  if (searchText.empty()) return catalogue;
  std::vector<EnvironmentItem> out;
  std::copy_if(catalogue.begin(), catalogue.end(), std::back_inserter(out), [&](const EnvironmentItem& item) {
    return text::containsIgnoringCase(item.name, searchText) ||
           text::containsIgnoringCase(item.description, searchText) ||
           text::containsIgnoringCase(item.category, searchText);
  });
  return out;
}

// Entries keep their filtered order within a group. The map's own key order is not the display
// order; sortedCategories gives that.
std::map<std::string, std::vector<EnvironmentItem>> itemsByCategory(const std::vector<EnvironmentItem>& filtered) {
  std::map<std::string, std::vector<EnvironmentItem>> groups;
  for (const auto& item : filtered) groups[item.category].push_back(item);
  return groups;
}

std::vector<std::string> sortedCategories(const std::vector<EnvironmentItem>& filtered) {
  std::vector<std::string> categories;
  for (const auto& item : filtered)
    if (std::find(categories.begin(), categories.end(), item.category) == categories.end())
      categories.push_back(item.category);
  // The stable sort leaves categories that nfcLess ranks as equal in the order they were first
  // seen.
  std::stable_sort(categories.begin(), categories.end(),
                   [](const std::string& a, const std::string& b) { return unicode::nfcLess(a, b); });
  return categories;
}

// The special cases compare the entry's exact name, so renaming it in the catalogue means renaming
// it here. "Set AWS Profile" becomes AWS_PROFILE, "Custom env var" starts with an empty name, and
// other entries keep theirs. Each call draws a new id, so adding the same entry twice gives two
// separate items.
AppOption makeOption(const EnvironmentItem& item) {
  AppOption option{Uuid::random(), item.name, item.type, "", true};
  if (item.name == "Set AWS Profile") {
    option.name = "AWS_PROFILE";
    option.type = AppOptionType::dropdown;
  } else if (item.name == "Custom env var") {
    option.name.clear();
    option.type = AppOptionType::textField;
  }
  return option;
}

EnvironmentPickerModel::EnvironmentPickerModel(Binding<std::vector<AppOption>> credentials, Binding<bool> addRequest)
    : credentials_(std::move(credentials)), addRequest_(std::move(addRequest)) {}

void EnvironmentPickerModel::appeared() {
  if (appeared_) return;
  appeared_ = true;
  // A request left standing from before is not acted on, but it is cleared so that the next one
  // is a change again.
  if (requestValue()) addRequest_.set(false);
  // Read back after the clearing, so the later comparison starts from what the binding really
  // holds.
  lastRequest_ = requestValue();
}

// Reacts to the change to true, not to the value. With false remembered and true read, it answers
// true once, clears the flag and remembers the result; the next call then sees no change. A change
// back to false is remembered but opens nothing.
bool EnvironmentPickerModel::takeAddRequest() {
  if (!appeared_) return false;
  const bool now = requestValue();
  const bool changed = now != lastRequest_;
  lastRequest_ = now;
  if (!changed || !now) return false;
  showingEnvironmentPicker_ = true;
  addRequest_.set(false);
  lastRequest_ = requestValue();
  return true;
}

// Removes every item with this id, not just the first. An unknown id writes the list back
// unchanged.
void EnvironmentPickerModel::deleteItem(const Uuid& id) {
  std::vector<AppOption> items = credentials_();
  std::erase_if(items, [&](const AppOption& item) { return item.id == id; });
  credentials_.set(items);
}

void EnvironmentPickerModel::appendPastedItems(const std::vector<AppOption>& items) {
  std::vector<AppOption> all = credentials_();
  all.insert(all.end(), items.begin(), items.end());
  credentials_.set(all);
}

void EnvironmentPickerModel::addItem(const EnvironmentItem& item) {
  appendPastedItems({makeOption(item)});
  showingEnvironmentPicker_ = false;
}

}  // namespace lw

/*
 * Supplies the look and shown text of a launch option row and writes its edits back. The option is
 * not kept here: it is read through the binding when needed, and the setters share one helper that
 * copies it, changes one field and sets the whole copy. A path panel's answer takes the same way
 * as an edited value.
 */
#include "ui/pickers/application_option_row_model.h"

#include "ui/editor/credential_row_model.h"

namespace lw {

ApplicationOptionRowModel::ApplicationOptionRowModel(Binding<AppOption> option, std::function<void()> onDelete)
    : option_(std::move(option)), onDelete_(std::move(onDelete)) {}

// The styles are function statics, so the returned reference stays valid after the call. A type
// outside the listed cases gets the text style.
const LaunchOptionKindStyle& ApplicationOptionRowModel::kindStyle(AppOptionType type) {
  static const LaunchOptionKindStyle folder{"folder", "orange", "Select folder...", false};
  static const LaunchOptionKindStyle file{"doc", "blue", "Select file...", false};
  static const LaunchOptionKindStyle text{"text.alignleft", "green", "Enter value...", false};
  static const LaunchOptionKindStyle secret{"key.fill", "red", "Enter secret...", false};
  static const LaunchOptionKindStyle command{"terminal", "purple", "e.g., cd ~/Desktop", true};
  static const LaunchOptionKindStyle deeplink{"link.circle", "cyan", "e.g., tunebox://playlist/PLAYLIST_ID", true};
  static const LaunchOptionKindStyle dropdown{"chevron.down.circle", "indigo", "Select option...", false};
  switch (type) {
    case AppOptionType::folder:
      return folder;
    case AppOptionType::file:
      return file;
    case AppOptionType::textField:
      return text;
    case AppOptionType::secretField:
      return secret;
    case AppOptionType::terminalCommand:
      return command;
    case AppOptionType::deeplink:
      return deeplink;
    case AppOptionType::dropdown:
      return dropdown;
  }
  return text;
}

PathPanel ApplicationOptionRowModel::browsePanel(AppOptionType type) {
  return {type == AppOptionType::folder ? "Select Folder" : "Select File", false};
}

std::string ApplicationOptionRowModel::deleteMessage(const AppOption& option) {
  return CredentialRowModel::deleteMessage(option);
}

std::string ApplicationOptionRowModel::shownValue() const {
  const AppOption o = option_();
  return hasPathValue(o.type) ? displayValue(o.value, o.type) : o.value;
}

template <class Edit>
void ApplicationOptionRowModel::edit(Edit&& change) {
  // Reads the option afresh, so fields changed elsewhere since the last edit survive when the
  // whole copy is written back.
  AppOption o = option_();
  change(o);
  option_.set(o);
}

void ApplicationOptionRowModel::setEnabled(bool enabled) {
  edit([&](AppOption& o) { o.isEnabled = enabled; });
}

void ApplicationOptionRowModel::editName(const std::string& name) {
  edit([&](AppOption& o) { o.name = name; });
}

void ApplicationOptionRowModel::editValue(const std::string& value) {
  edit([&](AppOption& o) { o.value = value; });
}

void ApplicationOptionRowModel::browsed(const std::optional<std::string>& path) {
  // Only a missing answer is skipped; a present but empty string would still be written as the
  // value.
  if (path) editValue(*path);
}

void ApplicationOptionRowModel::confirmDelete() {
  // With an empty callback, confirming does nothing.
  if (onDelete_) onDelete_();
}

}  // namespace lw

#pragma once
// The rules of the row that edits one launch option of an application: its kind's look, the
// value's placeholder and shown text, the path panel, name editing and the delete confirmation.
// Qt-free; it writes no log line, since a value may be a secret.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/application_info.h"
#include "ui/common/dialogs.h"
#include "ui/editor/binding.h"

namespace lw {

struct LaunchOptionKindStyle {
  std::string_view symbol;
  std::string_view color;  // a standard named colour
  std::string_view placeholder;
  bool monospaced = false;  // commands and links, at a smaller size
};

class ApplicationOptionRowModel {
 public:
  ApplicationOptionRowModel(Binding<AppOption> option, std::function<void()> onDelete);

  static const LaunchOptionKindStyle& kindStyle(AppOptionType type);
  static std::string valuePlaceholder(AppOptionType type) { return std::string(kindStyle(type).placeholder); }
  static bool hasPathValue(AppOptionType type) { return type == AppOptionType::folder || type == AppOptionType::file; }
  // The panel of a folder or file option; hidden files are not shown.
  static PathPanel browsePanel(AppOptionType type);
  static std::string deleteTitle() { return "Delete Launch Option?"; }
  static std::string deleteMessage(const AppOption& option);

  AppOption option() const { return option_(); }
  // What the value editor shows: the short form of a folder or file path, any other value as it is.
  std::string shownValue() const;

  bool isEditing() const { return isEditing_; }
  void beginEditingName() { isEditing_ = true; }
  void endEditingName() { isEditing_ = false; }  // Return only

  void setEnabled(bool enabled);
  void editName(const std::string& name);
  void editValue(const std::string& value);
  // A path panel's answer: none (cancelled) changes nothing.
  void browsed(const std::optional<std::string>& path);
  void confirmDelete();

 private:
  template <class Edit>
  void edit(Edit&& change);

  Binding<AppOption> option_;
  std::function<void()> onDelete_;
  bool isEditing_ = false;
};

}  // namespace lw

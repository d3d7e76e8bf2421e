#pragma once
// The rules of the row that edits one environment item of a workspace: its kind's look, titles,
// the secret and variable-name warnings, upper-cased keys, pasted KEY=VALUE blocks and the path
// status line. Qt-free; nothing here writes a log line, since a value may be a secret.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/application_info.h"
#include "ui/editor/binding.h"

namespace lw {

enum class MarkerColor { accent, green, red, indigo };

struct CredentialKindStyle {
  std::string_view symbol;
  MarkerColor marker;
  std::string_view defaultTitle;
  std::string_view placeholder;
};

// The status line under a folder or file item: the name of what the path leads to, or that
// nothing of the item's kind is there.
struct PathStatus {
  bool found = false;
  std::string name;  // the path's last component
};

class CredentialRowModel {
 public:
  using PasteHandler = std::function<void(const std::vector<AppOption>&)>;
  enum class NameForm { keyField, nameField, label };

  // Without `onPasteMultipleEnvVars` a pasted block is a plain edit.
  CredentialRowModel(Binding<AppOption> option, std::function<void()> onDelete, PasteHandler onPasteMultipleEnvVars);

  static const CredentialKindStyle& kindStyle(AppOptionType type);
  static std::string optionDisplayTitle(const AppOption& option);
  static std::string optionSubtitle(const AppOption& option);
  static bool isAWSProfileDropdown(const AppOption& option);
  static bool isUnnamedEnvVar(const AppOption& option);
  static bool looksLikeSecret(const AppOption& option);
  // A named item that becomes a variable at launch under a name the launcher refuses.
  static bool hasRefusedVariableName(const AppOption& option);
  // The KEY=VALUE lines of a pasted block as new enabled text items, in line order.
  static std::vector<AppOption> parseEnvVars(std::string_view text);
  static std::string deleteMessage(const AppOption& option);
  static std::string pasteToastText(std::size_t count);
  // Only for a folder or file item with a value.
  static std::optional<PathStatus> pathStatus(const AppOption& option);

  AppOption option() const { return option_(); }
  NameForm nameForm() const;
  bool isShowingSecret() const { return isShowingSecret_; }
  const std::optional<std::string>& lastPasteToast() const { return lastPasteToast_; }

  void setEnabled(bool enabled);
  // The key field: every change is stored upper-cased. While the field keeps the focus it stays,
  // even once the name is no longer empty.
  void editKey(const std::string& text);
  void setKeyFieldFocused(bool focused) { keyFieldFocused_ = focused; }
  // The "Name" field and its label.
  void beginEditingName() { isEditingName_ = true; }
  void editName(const std::string& text);
  void endEditingName() { isEditingName_ = false; }
  // Any other value field.
  void editValue(const std::string& text);
  // The new text of a text item's value field after a change (a paste arrives whole): a block of
  // KEY=VALUE lines fills an unnamed item from its first line, and the others (all of them, for a
  // named item, whose value stays) go to the section.
  void handleValueChange(const std::string& newValue);
  void toggleSecretShown() { isShowingSecret_ = !isShowingSecret_; }
  void confirmDelete();

 private:
  void write(const AppOption& changed);

  Binding<AppOption> option_;
  std::function<void()> onDelete_;
  PasteHandler onPaste_;
  bool isEditingName_ = false;
  bool isShowingSecret_ = false;
  bool keyFieldFocused_ = false;
  std::optional<std::string> lastPasteToast_;
};

}  // namespace lw

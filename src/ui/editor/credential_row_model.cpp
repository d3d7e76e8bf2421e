/*
 * Decides what an item's row shows and turns its edits into writes of the item. The static
 * functions derive titles, warnings and path status from the item they are given. The instance
 * methods read a fresh copy through the binding, change it and set it whole, so only display state
 * such as focus and the last toast is kept here. Changed text in a value field enters at
 * handleValueChange, which either stores it or splits it into variables for the paste handler.
 */
#include "ui/editor/credential_row_model.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/uuid.h"
#include "model/launch_rules.h"
#include "model/unicode_text.h"

namespace lw {

namespace {

namespace fs = std::filesystem;

// Indexed by the numeric value of AppOptionType, so the entries must stay in the enum's order and
// a new kind needs its entry here.
constexpr std::array<CredentialKindStyle, 7> kKinds{{
    {"folder.fill", MarkerColor::accent, "Folder", "Select folder path..."},
    {"doc.fill", MarkerColor::green, "File", "Select file path..."},
    {"text.alignleft", MarkerColor::accent, "Text Field", "Enter value..."},
    {"key.fill", MarkerColor::red, "Secret Field", "Enter secret value..."},
    {"terminal.fill", MarkerColor::accent, "Terminal Command", "Enter command..."},
    {"link.circle.fill", MarkerColor::accent, "Deeplink", "tunebox://playlist/road-trip"},
    {"chevron.down.circle.fill", MarkerColor::indigo, "Dropdown", "Select from list..."},
}};

// Compiled once for the process and only read afterwards.
const icu::RegexPattern* secretNamePattern() {
  static std::unique_ptr<icu::RegexPattern> pattern;
  static std::once_flag once;
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    pattern.reset(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8("(?i)(secret|key|token|password|private|credential|auth)"), 0, status));
    // A failed compile leaves null for the rest of the process, since call_once does not run
    // again; looksLikeSecret then answers false.
    if (U_FAILURE(status)) pattern.reset();
  });
  return pattern.get();
}

}  // namespace

CredentialRowModel::CredentialRowModel(Binding<AppOption> option, std::function<void()> onDelete,
                                       PasteHandler onPasteMultipleEnvVars)
    : option_(std::move(option)), onDelete_(std::move(onDelete)), onPaste_(std::move(onPasteMultipleEnvVars)) {}

const CredentialKindStyle& CredentialRowModel::kindStyle(AppOptionType type) {
  return kKinds[static_cast<std::size_t>(type)];
}

std::string CredentialRowModel::optionDisplayTitle(const AppOption& option) {
  return option.name.empty() ? std::string(kindStyle(option.type).defaultTitle) : option.name;
}

std::string CredentialRowModel::optionSubtitle(const AppOption& option) {
  // The narrow cases come first: a text item without a name would otherwise be caught by the plain
  // "Env var" test below.
  if (isAWSProfileDropdown(option)) return "AWS Profile";
  if (isUnnamedEnvVar(option)) return "Custom env var";
  if (option.type == AppOptionType::textField) return "Env var";
  return std::string(kindStyle(option.type).defaultTitle);
}

bool CredentialRowModel::isAWSProfileDropdown(const AppOption& option) {
  return option.type == AppOptionType::dropdown && unicode::uppercased(option.name) == "AWS_PROFILE";
}

bool CredentialRowModel::isUnnamedEnvVar(const AppOption& option) {
  return option.type == AppOptionType::textField && option.name.empty();
}

// The pattern may match anywhere in the name and in either case, so "github_token" counts through
// "token". Only named text items are tested.
bool CredentialRowModel::looksLikeSecret(const AppOption& option) {
  if (option.type != AppOptionType::textField || option.name.empty()) return false;
  const icu::RegexPattern* pattern = secretNamePattern();
  if (!pattern) return false;
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to this string instead of copying it, so it has to be a local that outlives
  // the matcher.
  const icu::UnicodeString name = icu::UnicodeString::fromUTF8(option.name);
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(name, status));
  // The first status check guards against a null matcher; the second is needed because find can
  // fail on its own.
  return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

bool CredentialRowModel::hasRefusedVariableName(const AppOption& option) {
  if (option.name.empty()) return false;
  switch (option.type) {
    case AppOptionType::textField:
    case AppOptionType::secretField:
    case AppOptionType::dropdown:
    case AppOptionType::folder:
      // The check applies to the key derived from the name, not to the name as typed.
      return !launch::isValidVariableName(launch::environmentVariableKey(option.name));
    case AppOptionType::file:
    case AppOptionType::terminalCommand:
    case AppOptionType::deeplink:
      return false;
  }
  // Reached only by a value that no case names. Without a default label the compiler can still
  // warn about a kind left out.
  return false;
}

// Pairs with a key that isPastableVariableKey refuses are dropped, so the result can be shorter
// than the block, or empty.
std::vector<AppOption> CredentialRowModel::parseEnvVars(std::string_view text) {
  std::vector<AppOption> out;
  for (auto& [key, value] : launch::parseDotEnv(text))
    if (launch::isPastableVariableKey(key))
      out.push_back(AppOption{Uuid::random(), std::move(key), AppOptionType::textField, std::move(value), true});
  return out;
}

std::string CredentialRowModel::deleteMessage(const AppOption& option) {
  return "Are you sure you want to delete \"" + optionDisplayTitle(option) + "\"? This action cannot be undone.";
}

std::string CredentialRowModel::pasteToastText(std::size_t count) {
  return "Parsed " + std::to_string(count) + " variable" + (count == 1 ? "" : "s") + " from clipboard";
}

std::optional<PathStatus> CredentialRowModel::pathStatus(const AppOption& option) {
  if (option.value.empty() || (option.type != AppOptionType::folder && option.type != AppOptionType::file))
    return std::nullopt;
  fs::path path(option.value);
  // With an error code the checks report a failure here instead of throwing, and the item then
  // counts as not found.
  std::error_code error;
  // Only what the launch would take counts: a folder for a folder item, a regular file (not a
  // FIFO or device) for a file item.
  const bool found =
      option.type == AppOptionType::folder ? fs::is_directory(path, error) : fs::is_regular_file(path, error);
  std::string name = path.filename().string();
  // A trailing slash leaves the filename empty: "/srv/data/" falls back to its parent "/srv/data"
  // and gives "data". The root "/" still gives an empty name.
  if (name.empty()) name = path.parent_path().filename().string();
  return PathStatus{found && !error, name};
}

CredentialRowModel::NameForm CredentialRowModel::nameForm() const {
  const AppOption item = option_();
  // Tested before isEditingName_, so a text item without a name shows the key field even while
  // name editing is on.
  if (item.type == AppOptionType::textField && (item.name.empty() || keyFieldFocused_)) return NameForm::keyField;
  return isEditingName_ ? NameForm::nameField : NameForm::label;
}

// Replaces the whole item. Callers start from a fresh option_(), because an older copy would put
// back stale values in the fields they do not touch.
void CredentialRowModel::write(const AppOption& changed) { option_.set(changed); }

void CredentialRowModel::setEnabled(bool enabled) {
  AppOption item = option_();
  item.isEnabled = enabled;
  write(item);
}

void CredentialRowModel::editKey(const std::string& text) {
  AppOption item = option_();
  item.name = unicode::uppercased(text);
  write(item);
}

void CredentialRowModel::editName(const std::string& text) {
  AppOption item = option_();
  item.name = text;
  write(item);
}

void CredentialRowModel::editValue(const std::string& text) {
  AppOption item = option_();
  item.value = text;
  write(item);
}

void CredentialRowModel::handleValueChange(const std::string& newValue) {
  AppOption item = option_();
  std::vector<AppOption> parsed;
  // A line break is what marks a block: "A=1" on a single line stays a plain value.
  if (item.type == AppOptionType::textField && onPaste_ && newValue.find('\n') != std::string::npos)
    parsed = parseEnvVars(newValue);
  // Also taken by multi-line text that yields no variable, which is then stored as it came.
  if (parsed.empty()) {
    editValue(newValue);
    return;
  }
  if (isUnnamedEnvVar(item)) {
    item.name = parsed.front().name;
    item.value = parsed.front().value;
    write(item);
    if (parsed.size() > 1) onPaste_(std::vector<AppOption>(parsed.begin() + 1, parsed.end()));
  } else {
    // The item keeps its own value: every variable of the block becomes an item of its own.
    onPaste_(parsed);
  }
  // Counts the variable that filled this item too: "A=1" and "B=2" pasted into an unnamed item
  // send one to the handler but report 2.
  lastPasteToast_ = pasteToastText(parsed.size());
}

void CredentialRowModel::confirmDelete() {
  // Calling an empty std::function would throw, so a row without a delete callback does nothing.
  if (onDelete_) onDelete_();
}

}  // namespace lw

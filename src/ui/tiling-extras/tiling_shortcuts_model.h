#pragma once
// The tiling engine's shortcut page without widgets: which action each recorder records, the
// validators that decide what a recorder accepts, and one recorder's state over the stored form
// {"keyCode", "modifierFlags"} (see mac_key_codes.h). Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/observers.h"
#include "geometry/window_action.h"
#include "platform/hotkeys/hotkey_backend.h"

namespace lw {

class NotificationCenter;
class Settings;

struct RecorderBinding {
  const char* outlet;  // the recorder's name on the page
  WindowAction action;
};
// The page's 41 recorders; each stores under its action's name.
const std::array<RecorderBinding, 41>& shortcutPageRecorders();

class ShortcutValidator {
 public:
  virtual ~ShortcutValidator() = default;
  // A shortcut needs Super or Alt: without them it takes keys other programs rely on.
  virtual bool isShortcutValid(const Shortcut& shortcut) const;
  // A refusal message when another client of the display holds the combination.
  virtual std::optional<std::string> systemUse(const Shortcut& shortcut) const;
  // The engine has no menus of its own.
  virtual std::optional<std::string> menuUse(const Shortcut& shortcut) const;

  // No value: accepted; else why not.
  std::optional<std::string> refusal(const Shortcut& shortcut) const;
};

// The standard checks, with the system check a test grab on the hotkey backend (none: no grab test).
class StandardShortcutValidator : public ShortcutValidator {
 public:
  static constexpr std::uint32_t kSignature = fourCharCode("LWTV");
  explicit StandardShortcutValidator(HotkeyBackend* backend = nullptr) : backend_(backend) {}
  std::optional<std::string> systemUse(const Shortcut& shortcut) const override;

 private:
  HotkeyBackend* backend_;
};

// Lets every key combination through, for "allowAnyShortcut".
class PassthroughShortcutValidator final : public ShortcutValidator {
 public:
  bool isShortcutValid(const Shortcut&) const override { return true; }
  std::optional<std::string> systemUse(const Shortcut&) const override { return std::nullopt; }
  std::optional<std::string> menuUse(const Shortcut&) const override { return std::nullopt; }
};

inline constexpr const char* kShortcutNeedsModifier = "The shortcut needs Super or Alt.";
inline constexpr const char* kShortcutUnknownKey = "This key cannot be used in a shortcut.";
inline constexpr const char* kShortcutUsedElsewhere =
    "This shortcut is already used by another application. Choose another one, or free it there first.";

class TilingShortcutRecorderModel {
 public:
  TilingShortcutRecorderModel(Settings& settings, std::string key, std::shared_ptr<const ShortcutValidator> validator);

  const std::string& key() const { return key_; }
  std::optional<Shortcut> current() const;
  // "⌃⌥⇧⌘" then the key, the recorder's own text; empty when nothing usable is stored.
  std::string text() const;

  // A pressed key (its keysym and X modifier bits). Answers the refusal message, or none when stored.
  std::optional<std::string> record(Keysym keysym, std::uint32_t modifiers);
  void clear();

  void setValidator(std::shared_ptr<const ShortcutValidator> validator) { validator_ = std::move(validator); }
  const std::shared_ptr<const ShortcutValidator>& validator() const { return validator_; }

 private:
  Settings& settings_;
  std::string key_;
  std::shared_ptr<const ShortcutValidator> validator_;
};

// The shortcut page's state: the validator in use on every recorder and the show-more row.
class ShortcutPrefsModel {
 public:
  // `apply` hands the one new validator to every recorder.
  ShortcutPrefsModel(NotificationCenter& center, bool allowAnyShortcut, HotkeyBackend* backend,
                     std::function<void(const std::shared_ptr<const ShortcutValidator>&)> apply);

  const std::shared_ptr<const ShortcutValidator>& validator() const { return validator_; }

  bool additionalShown() const { return additionalShown_; }
  // Answers the button's new title.
  std::string toggleShowMore();
  static constexpr const char* kShowMoreTitle = "▶︎ ⋯";
  static constexpr const char* kShowLessTitle = "▼";

 private:
  void use(std::shared_ptr<const ShortcutValidator> validator);

  HotkeyBackend* backend_;
  std::function<void(const std::shared_ptr<const ShortcutValidator>&)> apply_;
  std::shared_ptr<const ShortcutValidator> validator_;
  bool additionalShown_ = false;
  Subscription toggle_;
};

// The welcome choice's answers: closing the window counts as the recommended set.
namespace welcome_response {
inline constexpr int recommended = 1000;
inline constexpr int classic = 1001;
}  // namespace welcome_response

}  // namespace lw

#pragma once
// The Shortcuts page's rules, free of Qt: the seven app-wide shortcuts in their two groups, the
// built-in defaults, and the load and reset that fill the rows. The rows' recorders do every write
// to the settings; the page only hands them values.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "hotkeys/global_hotkey_manager.h"

namespace lw {

class Settings;

// What the page needs of one row's recorder.
class ShortcutRecorderPort {
 public:
  virtual ~ShortcutRecorderPort() = default;
  virtual std::optional<AppShortcut> shown() const = 0;
  // The row's value changed: a different, non-empty value is shown and stored.
  virtual void bindingChanged(const std::optional<AppShortcut>& value) = 0;
  // The stored entry was removed behind the recorder: it shows nothing now.
  virtual void keyRemoved() = 0;
};

class ShortcutsSettingsModel {
 public:
  using Value = std::optional<AppShortcut>;
  struct Row {
    std::string_view key;
    std::string_view title;
    std::string_view subtitle;
    bool systemWide;  // the first group; the others work while a window of ours is active
  };
  static constexpr std::size_t kRowCount = 7;
  static const std::array<Row, kRowCount>& rows();

  static constexpr const char* kGlobalTitle = "Global Shortcuts";
  static constexpr const char* kGlobalNote =
      "These shortcuts work system-wide, even when Larchwise is in the background";
  static constexpr const char* kApplicationTitle = "Application Shortcuts";
  static constexpr const char* kApplicationNote = "These shortcuts work when Larchwise is active";
  static constexpr const char* kResetTitle = "Reset to Defaults";

  // None for the hide and quit keys.
  static Value builtInDefault(std::string_view key);
  // The decoded stored value; none when absent or unreadable.
  static Value storedShortcut(const Settings& settings, std::string_view key);

  explicit ShortcutsSettingsModel(Settings& settings) : settings_(settings) {}

  // The recorder of a row; it outlives its attachment.
  void attach(std::size_t row, ShortcutRecorderPort& recorder) { recorders_.at(row) = &recorder; }
  const Value& value(std::size_t row) const { return values_.at(row); }

  // Each time the page comes on screen: the stored shortcut of each key, else its default.
  void loadShortcuts();
  // Removes the seven keys, then loads again.
  void resetToDefaults();
  // A recorder's report to its row, arriving later on the main thread. A report the recorder no
  // longer stands by (a clearing overtaken by a reload) is dropped.
  void recorderReported(std::size_t row, const Value& value);

 private:
  void setValue(std::size_t row, const Value& value);

  Settings& settings_;
  std::array<Value, kRowCount> values_{};
  std::array<ShortcutRecorderPort*, kRowCount> recorders_{};
};

}  // namespace lw

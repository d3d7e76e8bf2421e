#pragma once
// The tiling engine's general settings page without widgets: what each control shows, and what each
// control's change stores and announces. Every change is written at once; there is no apply step.
// Main thread only.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/observers.h"
#include "geometry/typed_settings.h"

namespace lw {

class Defaults;
class Executor;
class LaunchOnLogin;
class NotificationCenter;
class Settings;
class UpdateManager;

// A Float the way the settings files and fields show it: shortest form, "400.0" for whole values.
std::string floatText(float value);
// The whole part, as a slider shows it; 0 for values a slider cannot hold.
int sliderValue(float value);

struct CycleSizeBox {
  CycleSize size;
  const char* title;
};
// The boxes in the order the page shows them (one half has none: it is always cycled through).
const std::array<CycleSizeBox, 4>& cycleSizeBoxes();

// How the slider's change came: only a release or a key commits, so a drag stores once.
enum class SliderInput { dragging, mouseUp, keyDown, none };

enum class DefaultShortcutSet { tilvane, classic };
enum class RestoreDefaultsAnswer { tilvane, classic, cancel };

class EngineSettingsModel {
 public:
  struct Dependencies {
    Defaults& defaults;
    Settings& settings;
    NotificationCenter& center;
    LaunchOnLogin* launchOnLogin = nullptr;  // none: the box shows the stored setting only
    UpdateManager* updates = nullptr;        // none: "Check for Updates…" stays disabled
    std::function<void(bool hidden)> setMenuBarIconHidden;
    // Export: the settings text, none when there is nothing to write. Import: applies a file.
    std::function<std::optional<std::string>()> exportText;
    std::function<bool(const std::filesystem::path&)> importFile;
    // The todo screen's visible width, found from the todo window; none without such a screen.
    std::function<std::optional<double>()> todoScreenWidth;
    // Lays the windows out around the todo strip.
    std::function<void()> moveTodoWindows;
  };

  struct ControlStates {
    bool checkForUpdatesAutomatically = false;
    bool checkForUpdatesEnabled = false;
    bool launchOnLogin = false;
    bool hideMenuBarIcon = false;
    int subsequentExecutionTag = 0;
    bool allowAnyShortcut = false;
    int gapValue = 0;
    std::string gapLabel;
    bool cursorAcross = false;
    bool doubleClickTitleBar = false;
    int stageValue = 0;
    std::string stageLabel;
  };

  struct TodoStates {
    bool enabled = false;
    std::string widthText;
    int unitTag = 1;
    int sideTag = 1;
  };

  explicit EngineSettingsModel(Dependencies deps);

  static std::string versionText();  // "v<version> (<build>)"
  static std::string pixelsLabel(int value) { return std::to_string(value) + " px"; }

  ControlStates loadControlStates() const;

  // Cycle sizes.
  std::set<CycleSize> effectiveCycleSizes() const;
  bool cycleSizeChecked(CycleSize size) const { return effectiveCycleSizes().count(size) > 0; }
  // A tag that is no cycle size changes nothing.
  void didCheckCycleSize(int tag, bool on);
  bool cycleSizesVisible() const;

  // Answers whether the mode changed (tags outside the modes change nothing).
  bool setSubsequentExecutionBehavior(int tag);

  // Both answer the label to show now.
  std::string gapSliderChanged(int value, SliderInput input);
  std::string stageSliderChanged(int value, SliderInput input);

  void toggleLaunchOnLogin(bool on);  // answers through launchOnLoginChecked
  bool launchOnLoginChecked() const;
  void toggleHideMenuBarIcon(bool on);
  void toggleAllowAnyShortcut(bool on);
  void toggleCursorMove(bool on);
  void toggleDoubleClickTitleBar(bool on);
  void checkForUpdates();

  DefaultShortcutSet currentShortcutSet() const;
  void restoreDefaults(RestoreDefaultsAnswer answer);

  // The panel runs between the two "windowSnapping" posts; it answers the chosen file, or none.
  void exportConfig(const std::function<std::optional<std::filesystem::path>()>& runPanel);
  void importConfig(const std::function<std::optional<std::filesystem::path>()>& runPanel);

  // Todo section.
  TodoStates loadTodoSection();
  void toggleTodoMode(bool on);
  // Answers the field's new text when the width was converted.
  std::optional<std::string> setTodoWidthUnit(int tag);
  void setTodoAppSide(int tag);
  void reflow();

  const Dependencies& dependencies() const { return deps_; }

 private:
  Dependencies deps_;
};

// A text field that saves a typed number into a Float setting once the user pauses for half a
// second. Text that is no finite number is never saved: after the pause the field shows the
// stored value again.
class AutoSaveFloatFieldModel {
 public:
  static constexpr double kDelay = 0.5;

  explicit AutoSaveFloatFieldModel(Executor& main) : main_(main) {}
  AutoSaveFloatFieldModel(const AutoSaveFloatFieldModel&) = delete;
  AutoSaveFloatFieldModel& operator=(const AutoSaveFloatFieldModel&) = delete;

  FloatDefault* defaults = nullptr;
  std::function<void()> defaultsSetAction;
  // Shows a text in the field (the stored value after bad input).
  std::function<void(const std::string&)> showText;

  // The field's text changed. The pending save keeps what it needs, so it still runs when the
  // page closes during the pause.
  void textChanged(const std::string& text);

  static std::optional<float> parse(const std::string& text);

 private:
  struct Pending {
    std::string lastText;
  };
  Executor& main_;
  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};

}  // namespace lw

/*
 * Turns the stored tiling settings into the states of the settings controls, and the user's
 * changes back into stored values and notifications. A setting is written before its notification
 * is posted, so listeners already read the new value. Tags from the controls are checked against
 * their enums first, and an unknown tag changes nothing. The updater, the login entry and the
 * callbacks may be absent and are tested before use. A separate model saves typed numbers once the
 * typing pauses.
 */
#include "ui/tiling-extras/engine_settings_model.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/build_info.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "geometry/todo_manager.h"
#include "geometry/window_action.h"
#include "tiling-extras/engine_notifications.h"
#include "tiling-extras/launch_on_login.h"
#include "ui/settings/update_manager.h"

namespace lw {

namespace note = engine_notification;

// to_chars gives the shortest text that reads back as the same float, with a point whatever the
// locale.
std::string floatText(float value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string out(buf, ec == std::errc() ? end : buf);
  // Whole numbers get a decimal: 10 becomes "10.0", while "0.5" and "1e+20" stay. Infinity and NaN
  // are left as words.
  if (std::isfinite(value) && out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

int sliderValue(float value) {
  if (!std::isfinite(value)) return 0;
  double whole = std::trunc(static_cast<double>(value));
  // Converting an out-of-range value to int is undefined, so it becomes 0 instead. The comparison
  // is in double because float cannot hold the largest int exactly. Fractions are cut, not
  // rounded: 12.9 gives 12.
  if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(whole);
}

const std::array<CycleSizeBox, 4>& cycleSizeBoxes() {
  static const std::array<CycleSizeBox, 4> boxes{{{CycleSize::twoThirds, "⅔"},
                                                  {CycleSize::threeQuarters, "¾"},
                                                  {CycleSize::oneQuarter, "¼"},
                                                  {CycleSize::oneThird, "⅓"}}};
  return boxes;
}

EngineSettingsModel::EngineSettingsModel(Dependencies deps) : deps_(std::move(deps)) {}

std::string EngineSettingsModel::versionText() {
  return "v" + build::appVersion() + " (" + LARCHWISE_BUILD_NUMBER + ")";
}

EngineSettingsModel::ControlStates EngineSettingsModel::loadControlStates() const {
  const Defaults& d = deps_.defaults;
  ControlStates s;
  s.checkForUpdatesAutomatically = deps_.settings.boolValue(Defaults::kAutomaticUpdateCheckKey);
  s.checkForUpdatesEnabled = deps_.updates && deps_.updates->canCheckForUpdates();
  s.launchOnLogin = launchOnLoginChecked();
  s.hideMenuBarIcon = d.hideMenubarIcon.enabled();
  s.subsequentExecutionTag = static_cast<int>(d.subsequentExecutionMode.value());
  s.allowAnyShortcut = d.allowAnyShortcut.enabled();
  s.gapValue = sliderValue(d.gapSize.value());
  s.gapLabel = pixelsLabel(s.gapValue);
  s.cursorAcross = d.moveCursorAcrossDisplays.enabled() == true;
  // Stored as the action's raw value plus 1, with 0 for off, so a stored 1 means raw value 0. A
  // number that matches no action shows the box as off.
  std::int64_t titleBar = d.doubleClickTitleBar.value();
  s.doubleClickTitleBar = titleBar > 0 && windowActionFromRaw(titleBar - 1).has_value();
  s.stageValue = sliderValue(d.stageSize.value());
  s.stageLabel = pixelsLabel(s.stageValue);
  return s;
}

// Until the user changes a box, the stored selection is ignored and the defaults count.
std::set<CycleSize> EngineSettingsModel::effectiveCycleSizes() const {
  const Defaults& d = deps_.defaults;
  return d.cycleSizesIsChanged.enabled() ? d.selectedCycleSizes.value() : defaultCycleSizes();
}

void EngineSettingsModel::didCheckCycleSize(int tag, bool on) {
  auto size = intEnumFromRaw<CycleSize>(tag);
  if (!size) return;
  Defaults& d = deps_.defaults;
  // The first change copies the defaults into the selection before the flag makes it count.
  // Without this, unticking one box would start from whatever was stored and could change the
  // others too.
  if (!d.cycleSizesIsChanged.enabled()) d.selectedCycleSizes.setValue(defaultCycleSizes());
  d.cycleSizesIsChanged.setEnabled(true);
  auto sizes = d.selectedCycleSizes.value();
  if (on)
    sizes.insert(*size);
  else
    sizes.erase(*size);
  d.selectedCycleSizes.setValue(sizes);
}

// The sizes matter only in the two modes that resize on a repeated command.
bool EngineSettingsModel::cycleSizesVisible() const {
  auto mode = deps_.defaults.subsequentExecutionMode.value();
  return mode == SubsequentExecutionMode::resize || mode == SubsequentExecutionMode::acrossAndResize;
}

bool EngineSettingsModel::setSubsequentExecutionBehavior(int tag) {
  auto mode = intEnumFromRaw<SubsequentExecutionMode>(tag);
  if (!mode) return false;
  deps_.defaults.subsequentExecutionMode.setValue(*mode);
  return true;
}

namespace {
// Other inputs, such as a drag in progress, only refresh the label; the setting is written when
// the mouse is released or a key is pressed.
bool commits(SliderInput input) { return input == SliderInput::mouseUp || input == SliderInput::keyDown; }
}  // namespace

std::string EngineSettingsModel::gapSliderChanged(int value, SliderInput input) {
  if (commits(input)) {
    float v = static_cast<float>(value);
    // An unchanged value is not written again.
    if (v != deps_.defaults.gapSize.value()) deps_.defaults.gapSize.setValue(v);
  }
  return pixelsLabel(value);
}

std::string EngineSettingsModel::stageSliderChanged(int value, SliderInput input) {
  if (commits(input)) {
    // A stored 0 reads back as the default width, so no strip at all is kept as -1.
    float v = value == 0 ? -1.0f : static_cast<float>(value);
    if (v != deps_.defaults.stageSize.value()) deps_.defaults.stageSize.setValue(v);
  }
  // The label uses the slider's own value, so the stored -1 still reads as 0 here.
  return pixelsLabel(value);
}

// The login entry itself is asked when there is one; the stored setting only stands in for it.
bool EngineSettingsModel::launchOnLoginChecked() const {
  return deps_.launchOnLogin ? deps_.launchOnLogin->isEnabled() : deps_.defaults.launchOnLogin.enabled();
}

void EngineSettingsModel::toggleLaunchOnLogin(bool on) {
  if (deps_.launchOnLogin) deps_.launchOnLogin->setEnabled(on);
  // The box and the setting follow the entry as it is now: a failed write leaves the old state.
  deps_.defaults.launchOnLogin.setEnabled(deps_.launchOnLogin ? deps_.launchOnLogin->isEnabled() : on);
}

void EngineSettingsModel::toggleHideMenuBarIcon(bool on) {
  deps_.defaults.hideMenubarIcon.setEnabled(on);
  if (deps_.setMenuBarIconHidden) deps_.setMenuBarIconHidden(on);
}

void EngineSettingsModel::toggleAllowAnyShortcut(bool on) {
  deps_.defaults.allowAnyShortcut.setEnabled(on);
  deps_.center.post(note::allowAnyShortcutToggle, json::Json(on));
}

void EngineSettingsModel::toggleCursorMove(bool on) { deps_.defaults.moveCursorAcrossDisplays.setEnabled(on); }

void EngineSettingsModel::toggleDoubleClickTitleBar(bool on) {
  // Adding 1 keeps 0 free to mean off; loadControlStates() subtracts it again.
  deps_.defaults.doubleClickTitleBar.setValue(on ? rawValue(WindowAction::maximize) + 1 : 0);
  deps_.center.post(note::windowTitleBar);
}

void EngineSettingsModel::checkForUpdates() {
  // Asked again at the click, because the answer may have changed since the button's state was
  // loaded.
  if (deps_.updates && deps_.updates->canCheckForUpdates()) deps_.updates->checkForUpdates();
}

DefaultShortcutSet EngineSettingsModel::currentShortcutSet() const {
  return deps_.defaults.alternateDefaultShortcuts.enabled() ? DefaultShortcutSet::tilvane : DefaultShortcutSet::classic;
}

void EngineSettingsModel::restoreDefaults(RestoreDefaultsAnswer answer) {
  if (answer == RestoreDefaultsAnswer::cancel) return;
  // The user's own shortcuts go first, so that listeners to the change of set below no longer find
  // them in the settings.
  for (WindowAction action : allWindowActions()) deps_.settings.remove(name(action));
  Defaults& d = deps_.defaults;
  bool alternate = answer == RestoreDefaultsAnswer::tilvane;
  // Choosing the set already in use posts no change of defaults; the shortcuts and snap areas are
  // still reset.
  if (alternate != d.alternateDefaultShortcuts.enabled()) {
    d.alternateDefaultShortcuts.setEnabled(alternate);
    deps_.center.post(note::changeDefaults);
  }
  d.portraitSnapAreas.setTypedValue(std::nullopt);
  d.landscapeSnapAreas.setTypedValue(std::nullopt);
  deps_.center.post(note::defaultSnapAreas);
}

// Window snapping is switched off while the panel is open and on again at the end. A cancelled
// panel, missing text or a failed write all reach the last post, so do not add an early return.
void EngineSettingsModel::exportConfig(const std::function<std::optional<std::filesystem::path>()>& runPanel) {
  deps_.center.post(note::windowSnapping, json::Json(false));
  if (auto path = runPanel()) {
    if (auto text = deps_.exportText ? deps_.exportText() : std::nullopt) {
      auto written = files::writeAtomically(*path, *text);
      if (!written) log::event("🧲", "CONFIG", "Export failed: " + written.error().message);
    }
  }
  deps_.center.post(note::windowSnapping, json::Json(true));
}

void EngineSettingsModel::importConfig(const std::function<std::optional<std::filesystem::path>()>& runPanel) {
  deps_.center.post(note::windowSnapping, json::Json(false));
  // The import runs before snapping is switched on again. Without a path, nothing is imported.
  if (auto path = runPanel(); path && deps_.importFile) deps_.importFile(*path);
  deps_.center.post(note::windowSnapping, json::Json(true));
}

// More than a read: each load also registers the default shortcuts for toggling and reflowing the
// to-do sidebar, which is why it is not const.
EngineSettingsModel::TodoStates EngineSettingsModel::loadTodoSection() {
  const Defaults& d = deps_.defaults;
  TodoStates s;
  s.enabled = d.todo.enabled() == true;
  s.widthText = floatText(d.todoSidebarWidth.value());
  s.unitTag = static_cast<int>(d.todoSidebarWidthUnit.value());
  s.sideTag = static_cast<int>(d.todoSidebarSide.value());
  TodoManager::registerToggleTodoDefaultShortcut(deps_.settings);
  TodoManager::registerReflowTodoDefaultShortcut(deps_.settings);
  return s;
}

void EngineSettingsModel::toggleTodoMode(bool on) {
  deps_.defaults.todo.setEnabled(on);
  deps_.center.post(note::todoMenuToggled);
}

// Answers the new text for the width field, or nothing when the width was not converted and the
// field can stay as it is.
std::optional<std::string> EngineSettingsModel::setTodoWidthUnit(int tag) {
  auto unit = intEnumFromRaw<TodoSidebarWidthUnit>(tag);
  if (!unit) return std::nullopt;
  Defaults& d = deps_.defaults;
  std::optional<std::string> shown;
  if (*unit != d.todoSidebarWidthUnit.value()) {
    d.todoSidebarWidthUnit.setValue(*unit);
    auto width = deps_.todoScreenWidth ? deps_.todoScreenWidth() : std::nullopt;
    // A screen without width cannot convert: the width stays as it was.
    if (width && *width > 0) {
      double w = d.todoSidebarWidth.value();
      // On a screen 1920 wide, 480 pixels become 480 / 1920 * 100 = 25 percent, and 25 percent
      // become 480 pixels again. Rounding can shift other widths: 400 pixels give 21 percent,
      // which converts back to 403.
      w = *unit == TodoSidebarWidthUnit::pct ? w / *width * 100 : w * 0.01 * *width;
      float rounded = static_cast<float>(std::round(w));
      d.todoSidebarWidth.setValue(rounded);
      shown = floatText(rounded);
    }
  }
  // Runs even when the unit was already the chosen one.
  reflow();
  return shown;
}

void EngineSettingsModel::setTodoAppSide(int tag) {
  auto side = intEnumFromRaw<TodoSidebarSide>(tag);
  if (!side) return;
  if (*side != deps_.defaults.todoSidebarSide.value()) deps_.defaults.todoSidebarSide.setValue(*side);
  reflow();
}

// Windows move only when the feature is enabled, its mode is on and a callback is set.
void EngineSettingsModel::reflow() {
  const Defaults& d = deps_.defaults;
  if (d.todo.enabled() == true && d.todoMode.enabled() && deps_.moveTodoWindows) deps_.moveTodoWindows();
}

std::optional<float> AutoSaveFloatFieldModel::parse(const std::string& text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  auto last = text.find_last_not_of(" \t");
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // from_chars does not accept a leading plus, so it is skipped: " +12.5 " gives 12.5.
  if (*begin == '+') ++begin;
  float value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text has to be a number: "12px" stops before the end and is refused, as are "inf"
  // and values too large for a float.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Each edit posts its own delayed save and records its text as the latest. After typing "1" and
// then "12", the first task finds "12" recorded and stops, and only the second one saves.
void AutoSaveFloatFieldModel::textChanged(const std::string& text) {
  if (!defaults) return;
  pending_->lastText = text;
  main_.postAfter(Seconds(kDelay),
                  [pending = pending_, text, setting = defaults, action = defaultsSetAction, show = showText] {
                    if (pending->lastText != text) return;  // typed on: the later edit has its own save
                    auto value = parse(text);
                    if (!value) {
                      // Text that is no number is not stored; the field goes back to the stored
                      // value.
                      if (show) show(floatText(setting->value()));
                      return;
                    }
                    // Saved before the action runs, so the action works with the new value.
                    setting->setValue(*value);
                    if (action) action();
                  });
}

}  // namespace lw

/*
 * Works out everything the two choosers display from the owner's bindings and the monitor and
 * Desktop helpers, and keeps no state of its own but whether its popup is open. Each query reads
 * the bound value again, so a change made by the owner shows at the next evaluation. The Desktop
 * chooser builds on two answers: the Desktop in effect (the stored one, else the detected one) and
 * the display's Desktop count from the shared snapshot, which is refreshed when the chip is
 * pressed. A pick writes the binding, then tells the owner, then closes.
 */
#include "ui/editor/picker_models.h"

#include <algorithm>

#include "model/application_info.h"
#include "spaces/monitor_labels.h"
#include "spaces/monitor_manager.h"
#include "spaces/space_count_snapshot.h"

namespace lw {

// ---- monitors ----

MonitorPickerModel::MonitorPickerModel(const MonitorManager& monitors, const MonitorLabels& labels,
                                       Binding<std::string> selectedMonitor,
                                       std::function<void(const std::string&)> onMonitorSelected)
    : monitors_(monitors),
      labels_(labels),
      selected_(std::move(selectedMonitor)),
      onMonitorSelected_(std::move(onMonitorSelected)) {}

// Labels come from each display's own index, not from its place in the list. With one display "Any
// Monitor" is left out.
std::vector<std::string> MonitorPickerModel::availableMonitors() const {
  std::vector<std::string> out;
  for (const auto& d : monitors_.connectedDisplays()) out.push_back(MonitorLabels::monitorLabel(d.index));
  if (out.size() >= 2) out.emplace_back(kAnyMonitor);
  return out;
}

// Keeps what follows the prefix, so the prefix followed by 2 gives "M2". A label of another form
// gives "M?".
std::string MonitorPickerModel::shortLabel() const {
  const std::string label = selection();
  if (label == kAnyMonitor) return "Any";
  if (label.starts_with(MonitorLabels::kMonitorPrefix)) return "M" + label.substr(MonitorLabels::kMonitorPrefix.size());
  return "M?";
}

bool MonitorPickerModel::isAvailable() const { return labels_.isMonitorAvailable(selection()); }

std::string MonitorPickerModel::helpText() const {
  if (isAvailable()) return "Select preferred monitor";
  return selection() + " is not currently connected. App will be placed on the primary monitor.";
}

// A stored label that is not among the available ones marks no row as selected. That includes "Any
// Monitor" while a single display is connected.
std::vector<PickerRow> MonitorPickerModel::rows() const {
  std::vector<PickerRow> rows;
  const std::string label = selection();
  for (auto& monitor : availableMonitors())
    rows.push_back({monitor, monitor == kAnyMonitor ? "display.2" : "display", monitor == label});
  return rows;
}

std::string MonitorPickerModel::footerText() const {
  return availableMonitors().size() >= 2 ? "'Any Monitor' will place the app on any available monitor"
                                         : "Only one monitor detected";
}

// The binding is set before the callback runs, so an owner that reads its field there finds the
// new label. The label is not checked against the available ones.
void MonitorPickerModel::choose(const std::string& label) {
  selected_.set(label);
  if (onMonitorSelected_) onMonitorSelected_(label);
  showing_ = false;
}

// ---- Desktops ----

SpacePickerModel::SpacePickerModel(const MonitorLabels& labels, SpaceCountSnapshot& snapshot, SpacePickerFields fields)
    : labels_(labels), snapshot_(snapshot), fields_(std::move(fields)) {}

// A stored Desktop always wins, so detection is skipped while there is one. `monitorName` is
// called unchecked here and elsewhere and must be set; `spaceLayouts` may be left empty.
std::optional<int> SpacePickerModel::autoDetectedSpace() const {
  if (fields_.selectedSpace.get() || !fields_.appIdentity) return std::nullopt;
  return labels_.autoDetectedSpace(*fields_.appIdentity, fields_.monitorName(),
                                   fields_.spaceLayouts ? fields_.spaceLayouts() : std::nullopt);
}

std::optional<int> SpacePickerModel::effectiveSpace() const {
  if (auto stored = fields_.selectedSpace.get()) return stored;
  return autoDetectedSpace();
}

// The label is resolved to a concrete display first, because the snapshot counts Desktops by
// display. An empty result means the count is unknown, not that it is zero.
std::optional<int> SpacePickerModel::displayCount() const {
  auto display = labels_.displayUUIDForMonitorLabel(labels_.resolveMonitorLabel(fields_.monitorName()));
  return SpaceCountSnapshot::countFor(snapshot_.countsByDisplay(), display);
}

bool SpacePickerModel::hasMultipleSpaces() const {
  auto count = displayCount();
  return count && *count >= 2;
}

// Having no Desktop at all is not "missing", but an unknown count is. With three Desktops, 3
// exists while 4 and 0 are missing.
bool SpacePickerModel::isSpaceMissing() const {
  auto number = effectiveSpace();
  if (!number) return false;
  auto count = displayCount();
  return *number <= 0 || !count || *count < *number;
}

std::string SpacePickerModel::shortLabel() const {
  auto number = effectiveSpace();
  if (!number) return "S?";
  // With 25 Desktops, 24 gives "S24" and 26 gives "S?". With three, 5 still gives "S5", and the
  // missing Desktop is left to the help text to explain.
  const int n = *number;
  auto count = displayCount();
  // Numbers up to 20 always show; larger ones only where the display is known to have them.
  if (count && *count > 1) return n >= 21 && *count < n ? "S?" : "S" + std::to_string(n);
  // Reached when the count is unknown or at most one: 20 gives "S20" and 21 gives "S?".
  return n > 20 ? "S?" : "S" + std::to_string(n);
}

std::string SpacePickerModel::helpText() const {
  const auto stored = fields_.selectedSpace.get();
  // Tested first, so the warning covers a detected Desktop as well as a stored one. A missing
  // Desktop implies a number, which is why the dereference below has a value.
  if (isSpaceMissing())
    return "Desktop " + std::to_string(*effectiveSpace()) +
           " no longer exists. App will be placed on the closest available Desktop when restoring.";
  if (!stored) {
    if (auto detected = autoDetectedSpace())
      return "Auto-detected: Desktop " + std::to_string(*detected) + " on " + fields_.monitorName() +
             " (from last capture). Click to override.";
    return "No Desktop saved yet. Click to choose which Desktop this app should land on.";
  }
  return "Set to Desktop " + std::to_string(*stored) + " on " + fields_.monitorName();
}

std::string SpacePickerModel::title() const { return "Select Desktop on " + fields_.monitorName(); }

std::vector<PickerRow> SpacePickerModel::rows() const {
  // At least one row is offered, even when the count is unknown.
  const int count = std::max(displayCount().value_or(1), 1);
  const std::string monitor = fields_.monitorName();
  const auto stored = fields_.selectedSpace.get();
  const auto detected = autoDetectedSpace();
  std::vector<PickerRow> rows;
  for (int n = 1; n <= count; ++n) {
    const bool fullscreen = labels_.isFullscreenSpace(n, monitor);
    // Only the stored number decides while there is one. If it lies beyond the count no row is
    // selected, and an empty `detected` equals no number.
    const bool selected = stored ? *stored == n : detected == n;
    rows.push_back({fullscreen ? "Fullscreen (Desktop " + std::to_string(n) + ")" : "Desktop " + std::to_string(n),
                    fullscreen ? "rectangle.fill" : "rectangle", selected});
  }
  return rows;
}

std::string SpacePickerModel::footerText() const {
  const auto stored = fields_.selectedSpace.get();
  // Unlike the help text, this line speaks only of a stored Desktop; a detected one that is
  // missing falls through to the general hints.
  if (isSpaceMissing() && stored) return "Desktop " + std::to_string(*stored) + " no longer exists on this computer";
  if (fields_.monitorName() == kAnyMonitor)
    return "Desktops shown for the primary monitor. Will use the same Desktop on whichever monitor is active.";
  if (displayCount() == 1) return "This monitor has only one Desktop";
  return "Pick which Desktop the app should land on";
}

void SpacePickerModel::pressChip() {
  // `rows` takes its count from this snapshot, so without the refresh a Desktop added since the
  // last reading would not be offered.
  snapshot_.refresh();
  showing_ = true;
}

void SpacePickerModel::choose(int number) {
  fields_.selectedSpace.set(number);
  if (fields_.onSpaceSelected) fields_.onSpaceSelected(number);
  showing_ = false;
}

std::optional<int> desktopAfterMonitorChange(const MonitorLabels& labels, const std::string& newMonitor,
                                             std::optional<int> desktop) {
  // "None stored" passes through unchanged, so picking a monitor does not turn it into a number.
  if (!desktop || labels.spaceExists(desktop, newMonitor)) return desktop;
  return labels.currentSpaceNumberForMonitorLabel(newMonitor);
}

}  // namespace lw

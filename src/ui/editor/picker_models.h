#pragma once
// The monitor and Desktop (Space) choosers' rules, Qt-free: chip texts, warnings, hover help,
// popup rows and footer, and what a pick does (set the owner's field, tell the owner, close).
// Showing a chooser writes nothing. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/space_layout.h"
#include "ui/editor/binding.h"

namespace lw {

class MonitorLabels;
class MonitorManager;
class SpaceCountSnapshot;

// One choice of a chooser's popup.
struct PickerRow {
  std::string text;
  std::string symbol;
  bool selected = false;
  bool operator==(const PickerRow&) const = default;
};

class MonitorPickerModel {
 public:
  static constexpr const char* kTitle = "Select Monitor";

  MonitorPickerModel(const MonitorManager& monitors, const MonitorLabels& labels, Binding<std::string> selectedMonitor,
                     std::function<void(const std::string&)> onMonitorSelected);

  // "Monitor N" for every connected display, then "Any Monitor" when there are two or more.
  std::vector<std::string> availableMonitors() const;
  std::string selection() const { return selected_.get(); }
  std::string shortLabel() const;
  // Whether the stored label can be honoured now; the chip warns otherwise.
  bool isAvailable() const;
  std::string helpText() const;
  std::vector<PickerRow> rows() const;
  std::string footerText() const;

  bool isShowing() const { return showing_; }
  void pressChip() { showing_ = true; }
  void choose(const std::string& label);
  void dismiss() { showing_ = false; }

 private:
  const MonitorManager& monitors_;
  const MonitorLabels& labels_;
  Binding<std::string> selected_;
  std::function<void(const std::string&)> onMonitorSelected_;
  bool showing_ = false;
};

// What the owner hands the Desktop chooser; the getters are read at every evaluation.
struct SpacePickerFields {
  std::function<std::string()> monitorName;
  Binding<std::optional<int>> selectedSpace;
  std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts;
  std::optional<std::string> appIdentity;  // finds the Desktop the last capture saw the application on
  std::function<void(std::optional<int>)> onSpaceSelected;
};

class SpacePickerModel {
 public:
  SpacePickerModel(const MonitorLabels& labels, SpaceCountSnapshot& snapshot, SpacePickerFields fields);

  // The Desktop the last capture saw the application on; only while none is stored.
  std::optional<int> autoDetectedSpace() const;
  std::optional<int> effectiveSpace() const;
  // The label's display's Desktop count from the snapshot.
  std::optional<int> displayCount() const;
  // The chooser shows at all only when the display has two Desktops or more.
  bool hasMultipleSpaces() const;
  bool isSpaceMissing() const;
  std::string shortLabel() const;
  std::string helpText() const;
  std::string title() const;
  // Asks the Desktop list whether each Desktop is full screen.
  std::vector<PickerRow> rows() const;
  std::string footerText() const;

  bool isShowing() const { return showing_; }
  // Reads the Desktop list again before showing the choices.
  void pressChip();
  void choose(int number);
  void dismiss() { showing_ = false; }

 private:
  const MonitorLabels& labels_;
  SpaceCountSnapshot& snapshot_;
  SpacePickerFields fields_;
  bool showing_ = false;
};

// The owners' repair after a monitor pick: a Desktop that does not exist on the new monitor
// becomes the Desktop shown there now (none when that cannot be told); one that exists stays.
std::optional<int> desktopAfterMonitorChange(const MonitorLabels& labels, const std::string& newMonitor,
                                             std::optional<int> desktop);

}  // namespace lw

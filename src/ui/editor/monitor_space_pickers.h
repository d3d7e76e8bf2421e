#pragma once
// The monitor and Desktop (Space) chips of an editor row. Each draws its model's chip, opens its
// popup on a press, and is drawn again when the displays or the Desktop counts change. The Space
// chip hides itself while the display has fewer than two Desktops.

#include <QPointer>
#include <memory>

#include "base/observers.h"
#include "ui/editor/chip_button.h"
#include "ui/editor/picker_models.h"

namespace lw {

class MonitorPickerButton final : public ChipButton {
  Q_OBJECT
 public:
  MonitorPickerButton(MonitorManager& monitors, const MonitorLabels& labels, Binding<std::string> selectedMonitor,
                      std::function<void(const std::string&)> onMonitorSelected, QWidget* parent = nullptr);
  ~MonitorPickerButton() override;

  // Draws the chip again from the owner's field.
  void reevaluate();
  const MonitorPickerModel& model() const { return model_; }
  // The open popup, if any.
  PickerPopup* popup() const { return popup_; }

 private:
  void open();

  MonitorPickerModel model_;
  QPointer<PickerPopup> popup_;
  Subscription displays_;
};

class SpacePickerButton final : public ChipButton {
  Q_OBJECT
 public:
  SpacePickerButton(MonitorManager& monitors, const MonitorLabels& labels, SpaceCountSnapshot& snapshot,
                    SpacePickerFields fields, QWidget* parent = nullptr);
  ~SpacePickerButton() override;

  // Draws the chip again (and shows or hides it) from the owner's fields.
  void reevaluate();
  const SpacePickerModel& model() const { return model_; }
  PickerPopup* popup() const { return popup_; }

 private:
  void open();

  SpacePickerModel model_;
  QPointer<PickerPopup> popup_;
  Subscription displays_;
  Subscription counts_;
};

}  // namespace lw

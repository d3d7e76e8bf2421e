/*
 * Draws the monitor and Desktop chips and connects their models to popups. A press tells the
 * model, fills a popup from the model's rows and shows it; picking a row passes the choice to the
 * model, redraws the chip and closes the popup, whose onClosed dismisses the model. Display and
 * count observers lead to the same redraw, but through the event loop.
 */
#include "ui/editor/monitor_space_pickers.h"

#include "spaces/monitor_manager.h"
#include "spaces/space_count_snapshot.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

std::vector<ChipButton::Part> chipParts(const QWidget& chip, const char* symbol, const std::string& text, bool warn) {
  // Font, colours and pixel ratio are read from the chip on each call, so a redraw picks up their
  // current values.
  QFont font = chip.font();
  font.setPixelSize(11);
  font.setWeight(QFont::Medium);
  const QColor secondary = secondaryColor(chip.palette());
  std::vector<ChipButton::Part> parts{
      {tintedSymbol(symbol, 12, secondary, chip.devicePixelRatioF()), {}, {}, {}},
      {{}, qtext(text), font, secondary},
  };
  if (warn)
    parts.push_back(
        {tintedSymbol("exclamationmark.triangle.fill", 9, warningColor(), chip.devicePixelRatioF()), {}, {}, {}});
  return parts;
}

// Observers may call from any thread: the chip is drawn again on its own, later.
void reevaluateLater(QObject* chip, std::function<void()> reevaluate) {
  // The queued call runs in the chip's thread, and Qt drops it if the chip is destroyed first, so
  // the captured pointer is not used after that.
  QMetaObject::invokeMethod(chip, std::move(reevaluate), Qt::QueuedConnection);
}

}  // namespace

// ---- monitors ----

MonitorPickerButton::MonitorPickerButton(MonitorManager& monitors, const MonitorLabels& labels,
                                         Binding<std::string> selectedMonitor,
                                         std::function<void(const std::string&)> onMonitorSelected, QWidget* parent)
    : ChipButton(6, 3, 4, parent), model_(monitors, labels, std::move(selectedMonitor), std::move(onMonitorSelected)) {
  connect(this, &QAbstractButton::clicked, this, &MonitorPickerButton::open);
  displays_ = monitors.observeDisplays([this] { reevaluateLater(this, [this] { reevaluate(); }); });
  reevaluate();
}

MonitorPickerButton::~MonitorPickerButton() {
  displays_.cancel();
  // The callback uses model_, which is destroyed before the QObject base deletes its children.
  // Clearing it keeps a popup that closes late from reaching the model.
  if (popup_) popup_->onClosed = nullptr;
}

void MonitorPickerButton::reevaluate() {
  setParts(chipParts(*this, "display", model_.shortLabel(), !model_.isAvailable()));
  setToolTip(qtext(model_.helpText()));
}

void MonitorPickerButton::open() {
  // The pointer clears itself when the popup is deleted, so a press is ignored only while the last
  // popup still exists.
  if (popup_) return;
  model_.pressChip();
  auto* popup = new PickerPopup(200, this);
  const auto rows = model_.rows();
  // The handler keeps its own copy of the rows, so index i still means the row that was shown if
  // the displays change while the popup is open.
  popup->setContent(tr("Select Monitor"), rows, qtext(model_.footerText()), [this, rows](std::size_t i) {
    model_.choose(rows[i].text);
    reevaluate();
    if (popup_) popup_->close();
  });
  popup->onClosed = [this] { model_.dismiss(); };
  popup_ = popup;
  popup->showUnder(this);
}

// ---- Desktops ----

SpacePickerButton::SpacePickerButton(MonitorManager& monitors, const MonitorLabels& labels,
                                     SpaceCountSnapshot& snapshot, SpacePickerFields fields, QWidget* parent)
    : ChipButton(6, 3, 4, parent), model_(labels, snapshot, std::move(fields)) {
  connect(this, &QAbstractButton::clicked, this, &SpacePickerButton::open);
  displays_ = monitors.observeDisplays([this] { reevaluateLater(this, [this] { reevaluate(); }); });
  counts_ = snapshot.observe([this] { reevaluateLater(this, [this] { reevaluate(); }); });
  reevaluate();
}

SpacePickerButton::~SpacePickerButton() {
  displays_.cancel();
  counts_.cancel();
  if (popup_) popup_->onClosed = nullptr;
}

void SpacePickerButton::reevaluate() {
  const bool shown = model_.hasMultipleSpaces();
  setParts(chipParts(*this, "rectangle.3.group", model_.shortLabel(), model_.isSpaceMissing()));
  setToolTip(qtext(model_.helpText()));
  // Hidden, not just empty: the row closes up around an absent chip.
  if (!shown && popup_) popup_->close();
  // Showing a widget without a parent would open it as a window of its own, so an unparented chip
  // is only ever hidden here.
  if (parentWidget() || !shown) setVisible(shown);
}

void SpacePickerButton::open() {
  if (popup_) return;
  model_.pressChip();
  // pressChip can change the Desktop list, so the chip is redrawn, and perhaps hidden, before
  // deciding whether to open.
  reevaluate();
  if (!model_.hasMultipleSpaces()) {  // the fresh list has one Desktop left
    // No popup opens on this path, so no onClosed will follow pressChip; the model is dismissed
    // directly.
    model_.dismiss();
    return;
  }
  auto* popup = new PickerPopup(220, this);
  popup->setContent(qtext(model_.title()), model_.rows(), qtext(model_.footerText()), [this](std::size_t i) {
    // Rows count from 0 and Desktops from 1: the third row, i = 2, chooses Desktop 3.
    model_.choose(static_cast<int>(i) + 1);
    reevaluate();
    if (popup_) popup_->close();
  });
  popup->onClosed = [this] { model_.dismiss(); };
  popup_ = popup;
  popup->showUnder(this);
}

}  // namespace lw

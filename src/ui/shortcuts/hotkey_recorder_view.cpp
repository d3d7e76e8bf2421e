/*
 * Records a hotkey by turning Qt key events into X11 keysyms and modifier bits and passing them to
 * a controller, which owns the recording state. Clicks go to the controller too; it answers
 * through onChange, and refresh() then redraws the widgets from its getters. While a recording
 * runs, the field holds the keyboard grab and the event filter takes its key presses before the
 * button sees them.
 */
#include "ui/shortcuts/hotkey_recorder_view.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QStyle>
#include <QToolButton>
#include <QVariantAnimation>

#include "ui/shortcuts/hotkey_recorder_controller.h"

namespace lw {

// Qt reports one code for a letter with or without Shift, so Key_C gives 'c' either way and Shift
// travels apart in the modifier bits.
std::optional<Keysym> recorderKeysym(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<Keysym>('a' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<Keysym>(qtKey);
  // X11 numbers F1 to F12 in a row from 0xffbe, as Qt does from Key_F1: F5 gives 0xffbe + 4 =
  // 0xffc2.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<Keysym>(0xffbe + (qtKey - Qt::Key_F1));
  if (modifiers & Qt::ShiftModifier) {
    // Shift turns a digit into its symbol; on the US layout these are the digits' keys.
    static constexpr char kShifted[] = ")!@#$%^&*(";
    // The index in the table is the digit: '#' stands at index 3 and gives '3'. Stopping at 10
    // leaves out the terminating null.
    for (int i = 0; i < 10; ++i)
      if (qtKey == kShifted[i]) return static_cast<Keysym>('0' + i);
  }
  switch (qtKey) {
    case Qt::Key_Space:
      return 0x0020;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0xff0d;
    // Qt reports Shift+Tab as Backtab; both become Tab, and the Shift bit keeps them apart.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0xff09;
    case Qt::Key_Backspace:
      return 0xff08;
    case Qt::Key_Left:
      return 0xff51;
    case Qt::Key_Up:
      return 0xff52;
    case Qt::Key_Right:
      return 0xff53;
    case Qt::Key_Down:
      return 0xff54;
    case Qt::Key_Escape:
      return HotkeyRecorderController::kEscape;
    default:
      return std::nullopt;
  }
}

namespace {

// A red circle of 10 × 10 that grows to 1.2 and back, 0.8 s each way, for as long as it is shown.
class RecordingDot final : public QWidget {
 public:
  explicit RecordingDot(QWidget* parent) : QWidget(parent), pulse_(new QSequentialAnimationGroup(this)) {
    setObjectName("recordingDot");
    setFixedSize(14, 14);  // room for the largest scale
    for (auto [from, to] : {std::pair{1.0, 1.2}, std::pair{1.2, 1.0}}) {
      auto* step = new QVariantAnimation(pulse_);
      step->setStartValue(from);
      step->setEndValue(to);
      step->setDuration(800);
      step->setEasingCurve(QEasingCurve::InOutQuad);
      connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
      });
      pulse_->addAnimation(step);
    }
    pulse_->setLoopCount(-1);
  }

 protected:
  void showEvent(QShowEvent*) override { pulse_->start(); }
  // The scale goes back to 1.0 so that the next showing does not open with a half-grown dot.
  void hideEvent(QHideEvent*) override {
    pulse_->stop();
    scale_ = 1.0;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 59, 48));
    // At scale 1.2 the diameter is 12, which leaves 1 pixel on each side of the 14 pixel widget.
    const double d = 10 * scale_;
    painter.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
  }

 private:
  QSequentialAnimationGroup* pulse_;
  double scale_ = 1.0;
};

}  // namespace

// Other Qt bits, such as the keypad's, are dropped, so Ctrl with a keypad key gives the same bits
// as Ctrl alone.
std::uint32_t recorderModifiers(Qt::KeyboardModifiers modifiers) {
  std::uint32_t bits = 0;
  if (modifiers & Qt::ControlModifier) bits |= hotkey_modifier::control;
  if (modifiers & Qt::AltModifier) bits |= hotkey_modifier::alt;
  if (modifiers & Qt::ShiftModifier) bits |= hotkey_modifier::shift;
  if (modifiers & Qt::MetaModifier) bits |= hotkey_modifier::super;  // Super on X11
  return bits;
}

HotkeyRecorderView::HotkeyRecorderView(HotkeyRecorderController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      field_(new QPushButton(this)),
      clear_(new QToolButton(this)),
      dot_(new RecordingDot(this)),
      note_(new QLabel(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  column->addWidget(note_);
  note_->setObjectName("hotkeyNote");
  note_->setWordWrap(true);
  note_->setStyleSheet("color: #d70015;");
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  field_->setMinimumWidth(140);
  field_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  clear_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
  clear_->setToolTip(HotkeyRecorderController::kClearToolTip);
  clear_->setAutoRaise(true);
  row->addWidget(dot_);
  row->addWidget(field_);
  row->addWidget(clear_);
  row->addStretch();
  // The field has the focus and the grab, so its keys are caught there; otherwise Space would
  // click the button and end up in toggleRecording().
  field_->installEventFilter(this);
  connect(field_, &QPushButton::clicked, this, [this] { controller_.toggleRecording(); });
  connect(clear_, &QToolButton::clicked, this, [this] {
    if (confirmClear()) controller_.clearShortcut();
  });
  controller_.onChange = [this] { refresh(); };
  refresh();
}

// The callback goes first, so that nothing disappear() does can call refresh() on a view being
// destroyed. For the same reason the grab must be released by hand here.
HotkeyRecorderView::~HotkeyRecorderView() {
  controller_.onChange = nullptr;
  controller_.disappear();
  if (QWidget::keyboardGrabber() == field_) field_->releaseKeyboard();
}

// Blocks until the box is answered. Closing it with Escape counts as Cancel, so the shortcut
// stays.
bool HotkeyRecorderView::confirmClear() {
  QMessageBox box(QMessageBox::Warning, HotkeyRecorderController::kClearTitle, HotkeyRecorderController::kClearMessage,
                  QMessageBox::NoButton, this);
  auto* clear = box.addButton(tr("Clear"), QMessageBox::DestructiveRole);
  box.addButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == clear;
}

bool HotkeyRecorderView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && controller_.isRecording() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A key without a keysym, such as a modifier pressed alone, is swallowed without telling the
    // controller.
    if (auto keysym = recorderKeysym(key->key(), key->modifiers()))
      controller_.processKey(*keysym, recorderModifiers(key->modifiers()));
    return true;  // every key of the session stays in the field
  }
  // Qt asks this before it matches application shortcuts. Accepting makes the combination arrive
  // as a key press to record, instead of triggering the action bound to it.
  if (watched == field_ && controller_.isRecording() && event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void HotkeyRecorderView::refresh() {
  bool recording = controller_.isRecording();
  field_->setText(QString::fromStdString(controller_.text()));
  field_->setToolTip(QString::fromStdString(controller_.toolTip()));
  field_->setStyleSheet(recording ? "QPushButton { background: rgba(255,0,0,26); border: 1px solid rgba(255,0,0,128); "
                                    "border-radius: 6px; padding: 8px 14px; }"
                                  : QString());
  clear_->setVisible(controller_.showsClearButton());
  dot_->setVisible(recording);
  const QString note = QString::fromStdString(controller_.note());
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
  // Comparing the grabber in both branches lets refresh() run any number of times: it neither
  // grabs twice nor releases a grab that another widget holds.
  if (recording && QWidget::keyboardGrabber() != field_) {
    field_->setFocus();
    field_->grabKeyboard();
  } else if (!recording && QWidget::keyboardGrabber() == field_)
    field_->releaseKeyboard();
}

}  // namespace lw

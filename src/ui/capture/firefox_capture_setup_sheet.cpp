/*
 * Shows the steps for connecting the browser companion and passes each choice to the model. The
 * constructor lays out all parts for every state and sets the texts that depend only on the
 * browser; render() then fills in the changing texts and hides what the current state does not
 * need. The model's notifications lead to render(), which ends in fitToScreen(), so a change of
 * state also resizes the sheet and the window around it. The final choice leaves through the
 * callback in the dependencies, not through this widget.
 */
#include "ui/capture/firefox_capture_setup_sheet.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "ui/common/symbol_icon.h"
#include "ui/common/text_rules.h"

namespace lw {

namespace {

// Moves the window it sits in; the window's own background never starts a move.
class FirefoxSetupDragArea final : public QWidget {
 public:
  explicit FirefoxSetupDragArea(QWidget* parent) : QWidget(parent) {
    setFixedSize(160, 44);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QObject::tr("Drag to move this window"));
  }

 protected:
  // Hands the drag to the window system, which moves the whole top-level window from here on.
  // There is no handle until the native window exists, and then the press does nothing.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton)
      if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
  }
};

QLabel* wrapping(const QString& text, QWidget* parent, qreal scale = 1.0) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  if (scale != 1.0) {
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
  }
  return label;
}

// Tries the theme icons in order, "firefox-esr" before "firefox", and takes the first one found.
// Chromium skips the search and gets the globe, as does Firefox when the theme has neither.
QPixmap browserIcon(QWidget* widget, CompanionBrowser browser) {
  if (browser == CompanionBrowser::firefox)
    for (const char* name : {"firefox-esr", "firefox"}) {
      QIcon icon = QIcon::fromTheme(name);
      if (!icon.isNull()) return icon.pixmap(44, 44);
    }
  return tintedSymbol("globe", 44, QColor(255, 149, 0), widget->devicePixelRatioF());
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Moves the window by the smallest distance that brings its frame into the work area. With an area
// from 0 to 1000, a frame 600 wide at 700 may start at 400 at most, so it moves 300 to the left. A
// null window or one without a screen is left alone.
void keepWindowOnScreen(QWidget* window) {
  QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. A frame of 1200 in an area of 1000 would give -200; it becomes 0, so the left edge
  // stays in view and the right one runs over.
  const int x = std::clamp(frame.x(), free.left(), std::max(free.left(), free.left() + free.width() - frame.width()));
  const int y = std::clamp(frame.y(), free.top(), std::max(free.top(), free.top() + free.height() - frame.height()));
  if (x != frame.x() || y != frame.y()) window->move(window->pos() + QPoint(x - frame.x(), y - frame.y()));
}

// The model is created before any widget, because the browser's name, icon, steps and folder are
// read from it during the layout. Labels made with empty text get theirs from render() at the end.
FirefoxCaptureSetupSheet::FirefoxCaptureSetupSheet(FirefoxSetupSheetModel::Dependencies deps, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<FirefoxSetupSheetModel>(std::move(deps))) {
  setObjectName("firefoxCaptureSetupSheet");
  setFixedWidth(kWidth);
  const QString browser = qs(model_->browserName());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(26, 26, 26, 26);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(browserIcon(this, model_->browser()));
  icon->setFixedSize(44, 44);
  header->addWidget(icon, 0, Qt::AlignTop);
  header->addWidget(new FirefoxSetupDragArea(this), 0, Qt::AlignTop);
  header->addStretch(1);
  status_ = new QLabel(this);
  status_->setObjectName("firefoxSetupStatus");
  header->addWidget(status_, 0, Qt::AlignTop);
  auto* close = new QToolButton(this);
  close->setIcon(symbolIcon("xmark"));
  close->setAutoRaise(true);
  close->setFixedSize(26, 26);
  close->setAccessibleName(tr("Cancel capture"));
  close->setToolTip(tr("Cancel capture"));
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);
  column->addSpacing(18);

  // Everything between the header and the buttons scrolls when the screen is too short for it.
  body_ = new QScrollArea(this);
  body_->setObjectName("firefoxSetupBody");
  body_->setFrameShape(QFrame::NoFrame);
  // The content takes the width of the viewport, so its labels wrap to fit; that is why no
  // horizontal scroll bar is needed.
  body_->setWidgetResizable(true);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(body_);
  content->setAutoFillBackground(false);
  auto* text = new QVBoxLayout(content);
  text->setContentsMargins(0, 0, 0, 0);
  text->setSpacing(0);

  title_ = new QLabel(content);
  title_->setObjectName("firefoxSetupTitle");
  QFont titleFont = title_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  title_->setWordWrap(true);
  text->addWidget(title_);
  text->addSpacing(8);
  subtitle_ = wrapping({}, content);
  subtitle_->setForegroundRole(QPalette::PlaceholderText);
  text->addWidget(subtitle_);
  text->addSpacing(20);

  skipNote_ = new QFrame(content);
  auto* skip = new QHBoxLayout(skipNote_);
  skip->setContentsMargins(14, 14, 14, 14);
  skip->setSpacing(10);
  auto* pointer = new QLabel(skipNote_);
  pointer->setPixmap(tintedSymbol("cursorarrow.click", 16, palette().color(QPalette::PlaceholderText)));
  skip->addWidget(pointer, 0, Qt::AlignTop);
  auto* skipText = new QVBoxLayout;
  skipText->setSpacing(4);
  skipText->addWidget(wrapping(tr("Prefer to skip it?"), skipNote_, 0.9));
  skipText->addWidget(
      wrapping(tr("%1 tabs won\u2019t be captured. You can still add URLs manually and restore them.").arg(browser),
               skipNote_, 0.9));
  skip->addLayout(skipText, 1);
  text->addWidget(skipNote_);

  // The Chromium family loads the companion by hand: its steps, and the folder to choose.
  steps_ = new QWidget(content);
  steps_->setObjectName("loadUnpackedSteps");
  auto* stepList = new QVBoxLayout(steps_);
  stepList->setContentsMargins(0, 0, 0, 0);
  stepList->setSpacing(6);
  int number = 0;
  // Numbers the steps from 1 in the model's order; with no steps only the folder row remains.
  for (const auto& step : model_->loadUnpackedSteps())
    stepList->addWidget(wrapping(QString("%1. %2").arg(++number).arg(qs(step)), steps_));
  auto* folderRow = new QHBoxLayout;
  folderRow->setSpacing(8);
  // A long path wraps at its slashes and shows whole; "Copy Path" copies it as it is.
  const QString path = qs(model_->chromiumCompanionFolder().string());
  auto* folder = wrapping(qs(text::breakablePath(model_->chromiumCompanionFolder().string())), steps_);
  folder->setObjectName("chromiumCompanionFolder");
  // Plain text keeps characters in a folder name from being read as markup. The accessible name is
  // the path without the added break points.
  folder->setTextFormat(Qt::PlainText);
  folder->setAccessibleName(path);
  folder->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  folderRow->addWidget(folder, 1);
  auto* copy = new QPushButton(tr("Copy Path"), steps_);
  copy->setObjectName("copyCompanionFolder");
  copy->setAutoDefault(false);
  folderRow->addWidget(copy, 0, Qt::AlignTop);
  stepList->addLayout(folderRow);
  steps_->setVisible(false);
  text->addWidget(steps_);

  messageRow_ = new QWidget(content);
  auto* messageLayout = new QHBoxLayout(messageRow_);
  messageLayout->setContentsMargins(0, 18, 0, 14);
  auto* info = new QLabel(messageRow_);
  info->setPixmap(tintedSymbol("info.circle", 12, palette().color(QPalette::PlaceholderText)));
  messageLayout->addWidget(info, 0, Qt::AlignTop);
  auto* messageColumn = new QVBoxLayout;
  messageColumn->setSpacing(8);
  message_ = wrapping({}, messageRow_, 0.85);
  message_->setObjectName("firefoxSetupMessage");
  messageColumn->addWidget(message_);
  tryAgain_ = new QPushButton(tr("Try Again"), messageRow_);
  tryAgain_->setObjectName("firefoxSetupTryAgain");
  tryAgain_->setAutoDefault(false);
  tryAgain_->setToolTip(tr("Offer the companion to Firefox once more, after allowing unsigned add-ons"));
  messageColumn->addWidget(tryAgain_, 0, Qt::AlignLeft);
  messageLayout->addLayout(messageColumn, 1);
  text->addWidget(messageRow_);

  text->addSpacing(18);
  text->addWidget(wrapping(tr("What does the extension access?"), content, 0.85));
  text->addSpacing(6);
  text->addWidget(wrapping(tr("Reads open tab URLs to capture your workspace and avoid duplicate tabs during "
                              "Restore. Shares them with Larchwise on this computer. Private windows and internal "
                              "%1 pages are excluded.")
                               .arg(browser),
                           content, 0.85));
  text->addSpacing(20);
  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  text->addWidget(divider);
  text->addSpacing(16);
  dontAsk_ = new QCheckBox(tr("Don\u2019t ask again"), content);
  // Set before the toggled signal is connected, so showing the stored setting does not write it
  // back to the model.
  dontAsk_->setChecked(model_->hidePrompt());
  text->addWidget(dontAsk_);
  text->addStretch(1);
  body_->setWidget(content);
  // The only part of the column that stretches: it takes the height left between header and
  // buttons, and it is what shrinks and scrolls when the sheet is cut to the screen.
  column->addWidget(body_, 1);
  column->addSpacing(16);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  withoutTabs_ = new QPushButton(tr("Capture Without Tabs"), this);
  withoutTabs_->setAccessibleName(tr("Capture without %1 tabs").arg(browser));
  withoutTabs_->setAutoDefault(false);
  buttons->addWidget(withoutTabs_);
  buttons->addStretch(1);
  primary_ = new QPushButton(this);
  primary_->setObjectName("firefoxSetupPrimary");
  primary_->setDefault(true);
  buttons->addWidget(primary_);
  column->addLayout(buttons);

  connect(close, &QToolButton::clicked, this, [this] { model_->cancel(); });
  connect(withoutTabs_, &QPushButton::clicked, this, [this] { model_->captureWithoutTabs(); });
  connect(primary_, &QPushButton::clicked, this, [this] { model_->primaryAction(); });
  connect(tryAgain_, &QPushButton::clicked, this, [this] { model_->offerCompanionAgain(); });
  // Holds its own copy of the unbroken path, so what is pasted has none of the break points shown
  // in the label.
  connect(copy, &QPushButton::clicked, this, [path] { QGuiApplication::clipboard()->setText(path); });
  connect(dontAsk_, &QCheckBox::toggled, this, [this](bool on) { model_->setHidePrompt(on); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { model_->cancel(); });
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    // A shortcut gets the key before the focused widget does, so Return runs the primary action
    // even when the focus is on another button of the sheet.
    auto* ret = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(ret, &QShortcut::activated, this, [this] { model_->primaryAction(); });
  }
  // Subscribed before the first render, so no later change of state is missed.
  subscription_ = model_->observe([this] { render(); });
  render();
}

// Cancelled while the model and the widgets still exist, so no notification can reach a
// half-destroyed sheet.
FirefoxCaptureSetupSheet::~FirefoxCaptureSetupSheet() { subscription_.cancel(); }

// The fit made in the constructor could set only the sheet's own height, as it was not visible
// yet. This one can resize the window too.
void FirefoxCaptureSetupSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fitToScreen();
}

// Sets every part that depends on the state, so it needs no memory of the previous one. The skip
// note and the check box belong to the intro, the loading steps to a Chromium browser that is
// connecting.
void FirefoxCaptureSetupSheet::render() {
  using State = FirefoxSetupSheetModel::State;
  const State state = model_->state();
  status_->setText(qs(model_->statusText()));
  title_->setText(qs(model_->title()));
  subtitle_->setText(qs(model_->subtitle()));
  skipNote_->setVisible(state == State::intro);
  steps_->setVisible(model_->browser() == CompanionBrowser::chromium && state == State::connecting);
  dontAsk_->setVisible(state == State::intro);
  // The row appears for a message, for the retry button or for both, so each of the two also has
  // its own visibility below.
  messageRow_->setVisible(model_->message().has_value() || model_->canOfferCompanionAgain());
  message_->setText(qs(model_->message().value_or("")));
  message_->setVisible(model_->message().has_value());
  tryAgain_->setVisible(model_->canOfferCompanionAgain());
  primary_->setText(qs(model_->primaryLabel()));
  primary_->setIcon(state == State::intro ? symbolIcon("arrow.up.right") : QIcon());
  // Reversing the direction puts the arrow after the label instead of before it; the other states
  // have no icon and go back to the normal order.
  primary_->setLayoutDirection(state == State::intro ? Qt::RightToLeft : Qt::LeftToRight);
  fitToScreen();
}

// Takes the model's height but never more than the work area: 620 wanted on a screen with 560 free
// gives 560, and the body scrolls. Before the sheet is visible, or when it is itself the window,
// no outer window is resized.
void FirefoxCaptureSetupSheet::fitToScreen() {
  int height = model_->height();
  if (QScreen* s = screen()) height = std::min(height, s->availableGeometry().height());
  setFixedHeight(height);
  if (!isVisible() || window() == this) return;
  // Once the layouts above have taken the new height: not adjustSize(), which keeps a window to two
  // thirds of the screen and so cuts the sheet off.
  QMetaObject::invokeMethod(
      this,
      [this] {
        QWidget* top = window();
        if (const QSize wanted = top->sizeHint(); wanted.isValid()) top->resize(wanted);
        // Comes after the resize, since a window that has just grown may now reach past the edge
        // of the screen.
        keepWindowOnScreen(top);
      },
      Qt::QueuedConnection);
}

}  // namespace lw

/*
 * Lays out the capture card once and then redraws it from the controller's state. User input goes
 * from the widgets to the controller; its notifications come back through subscription_ to
 * render(), which updates the card, the notices, the companion sheet and the replace alert. Sheet
 * and alert are made and dropped by comparing what the controller wants with what exists, so
 * repeated renders change nothing. Work put off to a later turn checks alive_ or a QPointer before
 * it touches anything that may be gone.
 */
#include "ui/capture/capture_setup_view.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "base/executor.h"
#include "store/profile_manager.h"
#include "ui/capture/capture_controls.h"
#include "ui/capture/firefox_capture_setup_sheet.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr const char* kCapturingText = "Capturing\u2026";

// The weight is always set, so a call without one gives a normal weight whatever the font had. A
// 10 point font with factor 1.5 becomes 15 points.
QFont scaled(QFont font, qreal factor, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(font.pointSizeF() * factor);
  font.setWeight(weight);
  return font;
}

}  // namespace

// Builds the widgets first, then connects them, and only then subscribes and renders, because
// render() uses nearly every widget made here. The dependencies are read from deps_, as the
// parameter has been moved from.
CaptureSetupView::CaptureSetupView(Dependencies deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  controller_ = std::make_unique<CaptureSetupController>(deps_.controller);
  setObjectName("captureSetupView");
  setAttribute(Qt::WA_TranslucentBackground);
  // Card or sheet, one shown at a time; a hidden one takes no room, so the window fits the shown one.
  stack_ = new QVBoxLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);

  card_ = new QWidget(this);
  card_->setObjectName("captureCard");
  card_->setFixedWidth(kWidth);
  card_->setMinimumHeight(kMinimumHeight);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);

  // Header.
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* icon = new QLabel(card_);
  icon->setFixedSize(40, 40);
  const QIcon appIcon = QApplication::windowIcon();
  icon->setPixmap(appIcon.isNull() ? tintedSymbol("camera.viewfinder", 40, QColor(255, 45, 85), devicePixelRatioF())
                                   : appIcon.pixmap(40, 40));
  header->addWidget(icon);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(3);
  auto* title = new QLabel(tr("Capture Current Setup"), card_);
  title->setFont(scaled(title->font(), 1.5, QFont::DemiBold));
  title->setAccessibleName(title->text());
  titles->addWidget(title);
  auto* subtitle = new QLabel(tr("Save your current setup as a workspace."), card_);
  subtitle->setForegroundRole(QPalette::PlaceholderText);
  titles->addWidget(subtitle);
  header->addLayout(titles);
  header->addStretch(1);
  column->addLayout(header);
  column->addSpacing(16);

  // Mode switch.
  modeControl_ = new CaptureModeSegmentedControl(card_);
  modeControl_->setFixedWidth(320);
  column->addWidget(modeControl_, 0, Qt::AlignHCenter);
  column->addSpacing(16);

  // Destination.
  auto* destination = new QWidget(card_);
  // Only the name field or the pop-up shows at a time, and a hidden one takes no room; the minimum
  // height steadies the area when the mode changes.
  destination->setMinimumHeight(86);
  auto* destinationColumn = new QVBoxLayout(destination);
  destinationColumn->setContentsMargins(0, 0, 0, 0);
  destinationColumn->setSpacing(7);
  fieldLabel_ = new QLabel(destination);
  fieldLabel_->setFont(scaled(fieldLabel_->font(), 0.95, QFont::Medium));
  destinationColumn->addWidget(fieldLabel_);
  nameField_ = new QLineEdit(destination);
  nameField_->setPlaceholderText(tr("Workspace name"));
  nameField_->setAccessibleName(tr("Workspace Name"));
  destinationColumn->addWidget(nameField_);
  popUp_ = new CaptureWorkspacePopUpButton(destination);
  destinationColumn->addWidget(popUp_);
  auto* explanationRow = new QHBoxLayout;
  explanationRow->setSpacing(6);
  auto* info = new QLabel(destination);
  info->setPixmap(tintedSymbol("info.circle", 12, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
  explanationRow->addWidget(info, 0, Qt::AlignTop);
  explanation_ = new QLabel(destination);
  explanation_->setWordWrap(true);
  explanation_->setForegroundRole(QPalette::PlaceholderText);
  explanation_->setFont(scaled(explanation_->font(), 0.85));
  explanationRow->addWidget(explanation_, 1);
  destinationColumn->addLayout(explanationRow);
  destinationColumn->addStretch(1);
  column->addWidget(destination);

  // Notices.
  notices_ = new QWidget(card_);
  noticeLayout_ = new QVBoxLayout(notices_);
  noticeLayout_->setContentsMargins(0, 10, 0, 0);
  noticeLayout_->setSpacing(8);
  column->addWidget(notices_);
  column->addSpacing(12);
  column->addStretch(1);
  auto* divider = new QFrame(card_);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);
  column->addSpacing(14);

  // Buttons.
  cancel_ = new QPushButton(tr("Cancel"), card_);
  done_ = new QPushButton(tr("Done"), card_);
  primary_ = new QPushButton(card_);
  primary_->setObjectName("capturePrimary");
  for (QPushButton* b : {cancel_, done_, primary_}) {
    b->setAutoDefault(false);
    b->setFont(scaled(b->font(), 1.0, QFont::DemiBold));
  }
  primary_->setDefault(true);
  // All three buttons share the right edge. Hidden ones leave no gap, so Done stands there alone
  // after a save.
  column->addLayout(makeCaptureActionFooter(nullptr, makeCaptureButtonGroup({cancel_, done_, primary_})));
  stack_->addWidget(card_);

  modeControl_->selectionChanged = [this](CaptureDestinationMode mode) { controller_->setDestinationMode(mode); };
  popUp_->selectionChanged = [this](std::optional<Uuid> id) { controller_->setReplacementTargetID(id); };
  // textEdited fires for the user's typing but not for setText(), so the text render() writes into
  // the field is not sent back to the controller as an edit.
  connect(nameField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { controller_->setProfileName(text.toStdString()); });
  connect(primary_, &QPushButton::clicked, this, [this] { controller_->performPrimaryAction(); });
  // Reached only when the card's Return shortcut did not take the key first.
  connect(nameField_, &QLineEdit::returnPressed, this, [this] { controller_->performPrimaryAction(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { controller_->closeCaptureWindow(); });
  connect(done_, &QPushButton::clicked, this, [this] { controller_->closeCaptureWindow(); });
  // Return in the card (the name field included) is the primary action; Escape is Cancel or Done.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    // Works only while the focus is in the card or one of its children. The companion sheet is a
    // sibling of the card, so it can give the same keys its own meaning.
    auto* shortcut = new QShortcut(QKeySequence(key), card_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { controller_->performPrimaryAction(); });
  }
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), card_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { controller_->closeCaptureWindow(); });

  // Subscribed before appeared(), so changes made there are already heard. shownMode_ then takes
  // the current mode, which keeps the render below from treating the initial mode as a switch and
  // moving the focus; showEvent() does that instead.
  subscription_ = controller_->observe([this] { render(); });
  controller_->appeared();
  shownMode_ = controller_->destinationMode();
  render();
}

// Cancelling first keeps a late notification from rendering into a view that is being torn down.
// The alert is a child and would otherwise be deleted by the QWidget destructor, after the
// controller and the other members are gone.
CaptureSetupView::~CaptureSetupView() {
  subscription_.cancel();
  if (alert_) delete alert_.data();
}

// The first focus waits a short delay after showing. With the sheet up the name field is hidden,
// so none is asked for.
void CaptureSetupView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (controller_->destinationMode() == CaptureDestinationMode::newWorkspace && !sheet_)
    focusNameFieldAfter(kNameFocusDelaySeconds);
}

// Checks everything again when the delay is over, since the user may have switched to replacing or
// the sheet may have hidden the card by then. The alive test must come first: the controller is
// reached through this.
void CaptureSetupView::focusNameFieldAfter(double seconds) {
  std::weak_ptr<int> alive = alive_;
  deps_.controller.mainExecutor.postAfter(Seconds(seconds), [this, alive] {
    if (alive.expired() || controller_->destinationMode() != CaptureDestinationMode::newWorkspace) return;
    if (nameField_->isVisible()) nameField_->setFocus(Qt::OtherFocusReason);
  });
}

// The view's own background is clear, so this rounded shape is the visible body of the window. It
// follows the geometry of whichever of sheet and card is shown.
void CaptureSetupView::paintEvent(QPaintEvent*) {
  QWidget* shown = sheet_ ? static_cast<QWidget*>(sheet_) : card_;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(shown->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
  painter.fillPath(shape, palette().color(QPalette::Window));
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.drawPath(shape);
}

FirefoxCaptureSetupSheet* CaptureSetupView::sheet() const { return sheet_; }

QMessageBox* CaptureSetupView::replaceAlert() const { return alert_; }

// Lists the notices from top to bottom, as children are kept in the order they were added. Only
// direct children count, which is why renderNotices() detaches old labels at once.
std::vector<QString> CaptureSetupView::noticeTexts() const {
  std::vector<QString> out;
  for (auto* label : notices_->findChildren<NoticeLabel*>(QString(), Qt::FindDirectChildrenOnly))
    out.push_back(label->text());
  return out;
}

// Brings every widget in line with the controller and can be called at any time. A call that
// arrives while one is running returns at once, so a widget change that makes the controller
// notify cannot recurse.
void CaptureSetupView::render() {
  if (rendering_) return;
  rendering_ = true;
  const CaptureSetupController& c = *controller_;
  const bool newMode = c.destinationMode() == CaptureDestinationMode::newWorkspace;
  // Having a list means the capture was saved, even if the list is empty. It locks the mode switch
  // and the name field and swaps Cancel and the primary button for Done.
  const bool saved = c.savedWarnings().has_value();

  modeControl_->refresh(c.destinationMode(), !c.isCapturing() && !c.isPreparingReplacementCapture() && !saved);
  fieldLabel_->setText(q(c.fieldLabel()));
  nameField_->setVisible(newMode);
  // Written only when it differs, because setText() moves the cursor to the end. A letter typed in
  // the middle of a name has already reached the controller, so the texts match and the cursor
  // stays.
  if (nameField_->text().toStdString() != c.profileName()) nameField_->setText(q(c.profileName()));
  nameField_->setEnabled(!c.isCapturing() && !c.isPreparingReplacementCapture() && !saved);
  popUp_->setVisible(!newMode);
  popUp_->refresh(c.replacementTargetID(), deps_.controller.store.profiles(),
                  !c.isCapturing() && !c.isPreparingReplacementCapture());
  explanation_->setText(q(c.explanatoryText()));

  const QString title = q(c.primaryButtonTitle());
  // Measured from the normal title even while the capturing text shows, so that swap does not
  // change the minimum. A title 100 wide gives 132 and is raised to 154; one 140 wide gives 172.
  primary_->setMinimumWidth(std::max(154, QFontMetrics(primary_->font()).horizontalAdvance(title) + 32));
  primary_->setText(c.isCapturing() ? tr(kCapturingText) : title);
  primary_->setAccessibleName(c.isCapturing() ? tr("Capturing current setup") : title);
  primary_->setToolTip(q(c.primaryButtonHelp()));
  primary_->setEnabled(c.canCapture());
  applyCapturePrimaryButtonStyle(primary_, c.canCapture());
  cancel_->setVisible(!saved);
  primary_->setVisible(!saved);
  done_->setVisible(saved);

  renderNotices();
  renderSheet();
  renderAlert();

  // Focus follows the mode: the name field on the next turn, or off it at once.
  if (c.destinationMode() != shownMode_) {
    shownMode_ = c.destinationMode();
    if (newMode)
      focusNameFieldAfter(0);
    else
      nameField_->clearFocus();
  }
  rendering_ = false;
}

// Rebuilds the labels only when their content changes, so other renders leave them in place. The
// prefixes keep kinds apart: an error "x" gives the key {"ex"}, a save with the warning "x" gives
// {"s", "wx"}.
void CaptureSetupView::renderNotices() {
  const CaptureSetupController& c = *controller_;
  std::vector<std::string> key;
  if (c.captureError()) key.push_back("e" + *c.captureError());
  if (c.savedWarnings()) {
    key.push_back("s");
    for (const auto& w : *c.savedWarnings()) key.push_back("w" + w);
  }
  if (key == noticeKey_) return;
  noticeKey_ = key;
  for (auto* child : notices_->findChildren<NoticeLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    noticeLayout_->removeWidget(child);
    child->deleteLater();
    // deleteLater() leaves the label alive until the event loop runs; without a parent it is no
    // longer drawn here or found by noticeTexts().
    child->setParent(nullptr);
  }
  NoticeLabel* error = nullptr;
  if (c.captureError()) {
    error = new NoticeLabel(q(*c.captureError()), "exclamationmark.circle.fill", QColor(255, 59, 48), notices_);
    error->setObjectName("captureError");
    noticeLayout_->addWidget(error);
  }
  if (c.savedWarnings()) {
    noticeLayout_->addWidget(
        new NoticeLabel(tr("Workspace saved."), "checkmark.circle.fill", QColor(52, 199, 89), notices_));
    for (const auto& w : *c.savedWarnings())
      noticeLayout_->addWidget(new NoticeLabel(q(w), "exclamationmark.triangle.fill", QColor(255, 149, 0), notices_));
  }
  noticeLayout_->setContentsMargins(0, c.hasNotices() ? 10 : 0, 0, 0);
  notices_->setVisible(c.hasNotices());

  // A new error is read out: screen readers hear the notice on the next turn.
  if (c.captureError() != shownError_) {
    // Also records that the error has gone, so the same text coming back later is announced again.
    shownError_ = c.captureError();
    if (error) {
      // The label can be replaced before the queued call runs; the pointer is then null and
      // nothing is announced.
      QPointer<NoticeLabel> target = error;
      QMetaObject::invokeMethod(
          this,
          [target] {
            if (!target) return;
            QAccessibleEvent event(target, QAccessible::Alert);
            QAccessible::updateAccessibility(&event);
          },
          Qt::QueuedConnection);
    }
  }
}

// Acts only when the wanted state and the existing sheet disagree. Opening hides the card and adds
// the sheet to the same layout; closing reverses that.
void CaptureSetupView::renderSheet() {
  if (controller_->showFirefoxPrompt() == static_cast<bool>(sheet_)) return;
  if (controller_->showFirefoxPrompt()) {
    // The Chromium services are used only if the controller names that browser and a factory was
    // given; in every other case the sheet gets deps_.sheet.
    FirefoxSetupSheetModel::Dependencies sheetDeps =
        controller_->promptBrowser() == CompanionBrowser::chromium && deps_.chromiumSheet ? deps_.chromiumSheet()
                                                                                          : deps_.sheet;
    std::weak_ptr<int> alive = alive_;
    // The choice arrives from inside the sheet's own handler: act on it after that returns.
    sheetDeps.complete = [this, alive](FirefoxCaptureBridge::Choice choice) {
      QMetaObject::invokeMethod(
          this,
          [this, alive, choice] {
            if (!alive.expired()) controller_->finishFirefoxPrompt(choice);
          },
          Qt::QueuedConnection);
    };
    sheet_ = new FirefoxCaptureSetupSheet(std::move(sheetDeps), this);
    card_->hide();
    stack_->addWidget(sheet_);
    sheet_->show();
    // Hiding the card took the focus from its children. The sheet's shortcuts need the focus
    // inside it, so Return and Escape depend on this.
    sheet_->primaryButton()->setFocus();
  } else {
    FirefoxCaptureSetupSheet* sheet = sheet_;
    // Cleared before the sheet is taken down, so painting and focus checks already go by the card.
    // The widget itself is deleted later, from the event loop.
    sheet_ = nullptr;
    stack_->removeWidget(sheet);
    card_->show();
    sheet->hide();
    sheet->deleteLater();
    if (controller_->destinationMode() == CaptureDestinationMode::newWorkspace)
      focusNameFieldAfter(kNameFocusDelaySeconds);
  }
  if (QWidget* top = window(); top && top != this) top->adjustSize();
  // The outline is drawn around the shown child, so swapping the two needs a repaint.
  update();
}

// Makes or drops the alert to match the controller, in the same way as renderSheet(). The alert is
// opened without blocking; its answer arrives through finished.
void CaptureSetupView::renderAlert() {
  if (controller_->showReplacementConfirmation() == static_cast<bool>(alert_)) return;
  if (!controller_->showReplacementConfirmation()) {
    QMessageBox* alert = alert_;
    alert_ = nullptr;
    alert->deleteLater();
    return;
  }
  auto* alert = new QMessageBox(QMessageBox::Warning, q(controller_->alertTitle()), q(controller_->alertTitle()),
                                QMessageBox::NoButton, this);
  alert->setObjectName("replaceAlert");
  alert->setInformativeText(
      tr("Your current setup will replace all content and settings. The workspace name, icon, "
         "color, and position will stay the same."));
  QPushButton* replace = alert->addButton(tr("Replace Workspace"), QMessageBox::DestructiveRole);
  alert->addButton(QMessageBox::Cancel);
  // Return must not replace a workspace by accident, so the default is Cancel.
  alert->setDefaultButton(QMessageBox::Cancel);
  alert->setWindowModality(Qt::WindowModal);
  alert_ = alert;
  std::weak_ptr<int> alive = alive_;
  connect(alert, &QMessageBox::finished, this, [this, alive, alert, replace] {
    if (alive.expired()) return;
    // Only the replace button confirms; Cancel, Escape and closing the alert all count as a
    // refusal. alert_ is cleared before the controller hears the answer, so a render it causes
    // does not take this finished alert for an open one.
    const bool confirmed = alert->clickedButton() == replace;
    if (alert_ == alert) alert_ = nullptr;
    alert->deleteLater();
    if (confirmed)
      controller_->confirmReplacement();
    else
      controller_->dismissReplacementConfirmation();
  });
  alert->open();
}

}  // namespace lw

/*
 * Lays out the recovery screen as one column: a warning, an account of what happened and a row of
 * buttons. Texts and enabled states are read from the model once, during construction, while
 * clicks go back to the model, which decides whether anything happens. Starting empty takes two
 * steps: the model first raises its confirmation flag, then a dialog reports the answer. Quitting
 * takes one step, by button or by key.
 */
#include "ui/main/profile_load_recovery_view.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/common/text_rules.h"
#include "ui/main/profile_load_recovery_view_model.h"

namespace lw {

namespace {

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// The colour comes from a palette role rather than a fixed value, so these labels follow the
// palette in use.
QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

}  // namespace

ProfileLoadRecoveryView::ProfileLoadRecoveryView(ProfileLoadRecoveryViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setFixedWidth(560);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->setContentsMargins(0, 0, 0, 0);

  // Header.
  auto* header = new QVBoxLayout;
  header->setSpacing(12);
  header->setContentsMargins(40, 40, 40, 32);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
  icon->setAlignment(Qt::AlignCenter);
  header->addWidget(icon);
  auto* title = new QLabel(QString::fromUtf8(ProfileLoadRecoveryViewModel::kTitle), this);
  title->setObjectName("title");
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  title->setAlignment(Qt::AlignCenter);
  header->addWidget(title);
  auto* message = secondaryLabel(QString::fromStdString(model_.message()), this);
  message->setObjectName("message");
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  // The window column is 560 wide and the header has margins of 40 on both sides, which leaves
  // exactly 480 for the message.
  message->setFixedWidth(480);
  header->addWidget(message, 0, Qt::AlignHCenter);
  column->addLayout(header);
  column->addWidget(divider(this));

  // Details.
  auto* details = new QVBoxLayout;
  details->setSpacing(8);
  details->setContentsMargins(24, 24, 24, 24);
  auto* heading = new QLabel("What happened", this);
  QFont headingFont = heading->font();
  headingFont.setBold(true);
  heading->setFont(headingFont);
  details->addWidget(heading);
  auto* explanation = secondaryLabel(QString::fromStdString(model_.details()), this);
  explanation->setObjectName("details");
  explanation->setWordWrap(true);
  details->addWidget(explanation);
  // Without a backup name the whole row is left out, so no empty caption appears. The explanation
  // above changes its ending on the same backup location, which keeps the two in agreement.
  if (auto name = model_.backupFileName()) {
    auto* row = new QWidget(this);
    row->setObjectName("backupRow");
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(4);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(secondaryLabel("Backup saved at:", row), 0, Qt::AlignTop);
    // Backup names are long: the name wraps at its dots and dashes and shows whole.
    auto* file = new QLabel(QString::fromStdString(text::breakablePath(*name)), row);
    file->setObjectName("backupName");
    // A file name is data: plain text stops QLabel from detecting markup in it and rendering it as
    // rich text.
    file->setTextFormat(Qt::PlainText);
    file->setWordWrap(true);
    file->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Assistive tools get the name exactly as the model gives it, not the text prepared for
    // wrapping.
    file->setAccessibleName(QString::fromStdString(*name));
    rowLayout->addWidget(file, 1);
    details->addWidget(row);
  }
  column->addLayout(details);
  column->addWidget(divider(this));

  // Buttons.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->setContentsMargins(24, 24, 24, 24);
  auto* showBackup = new QPushButton("Show Backup in File Manager", this);
  showBackup->setObjectName("showBackupButton");
  showBackup->setEnabled(model_.canShowBackup());
  connect(showBackup, &QPushButton::clicked, this, [this] { model_.showBackup(); });
  buttons->addWidget(showBackup);
  buttons->addStretch();
  auto* startEmpty = new QPushButton(QString::fromUtf8("Start with Empty Workspaces…"), this);
  startEmpty->setObjectName("startEmptyButton");
  startEmpty->setStyleSheet("QPushButton:enabled { color: orange; }");
  startEmpty->setEnabled(model_.canStartWithEmptyProfiles());
  // The tooltip is set only when the button is disabled, to explain why it cannot be pressed.
  if (!model_.canStartWithEmptyProfiles())
    startEmpty->setToolTip(
        "Unavailable: the workspace file could not be backed up, and starting empty would replace it.");
  // This opens the confirmation only; nothing is replaced until the dialog's destructive button is
  // clicked.
  connect(startEmpty, &QPushButton::clicked, this, [this] { showEmptyConfirmation(); });
  buttons->addWidget(startEmpty);
  auto* quit = new QPushButton("Quit Larchwise", this);
  quit->setObjectName("quitButton");
  quit->setDefault(true);
  connect(quit, &QPushButton::clicked, this, [this] { model_.quit(); });
  buttons->addWidget(quit);
  column->addLayout(buttons);

  // Return quits, as the default action.
  for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    // A default button reacts to Return only inside a QDialog, and this view is a plain widget, so
    // the keys need shortcuts. Key_Return is the main key and Key_Enter the one on the keypad.
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // The shortcut works while the focus is in this view or a child widget, even on another
    // button. The confirmation box is a window of its own and stays outside this context, so
    // Return there does not quit.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { model_.quit(); });
  }
}

// The model is asked first and may refuse by leaving its flag down, in which case no dialog is
// built. Once the flag is up, the answer has to reach the model, since confirming works only while
// it is raised.
void ProfileLoadRecoveryView::showEmptyConfirmation() {
  model_.requestStartWithEmptyProfiles();
  if (!model_.showingEmptyConfirmation()) return;
  auto* box = new QMessageBox(this);
  box->setObjectName("emptyConfirmation");
  // The box is shown without blocking and outlives this call, so it is allocated on the heap and
  // deletes itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle("Start with empty workspaces?");
  box->setText("Start with empty workspaces?");
  box->setInformativeText(
      "This will start a new empty session. Your existing workspace data remains in the backup file, but Larchwise "
      "will "
      "not use it. This cannot be undone from within the app.");
  auto* confirm = box->addButton("Start with Empty Workspaces", QMessageBox::DestructiveRole);
  confirm->setObjectName("confirmEmptyButton");
  auto* cancel = box->addButton("Cancel", QMessageBox::RejectRole);
  cancel->setObjectName("cancelEmptyButton");
  // Return picks Cancel here, so confirming takes a deliberate choice of the other button.
  box->setDefaultButton(cancel);
  connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* clicked) {
    if (clicked == confirm)
      model_.confirmStartWithEmptyProfiles();
    else
      model_.cancelStartWithEmptyProfiles();
  });
  // This also covers a dismissal of the dialog. It can arrive after a click that was already
  // handled, which does no harm: the click handler runs first, and cancelling merely lowers the
  // flag.
  connect(box, &QMessageBox::rejected, this, [this] { model_.cancelStartWithEmptyProfiles(); });
  box->open();
}

}  // namespace lw

/*
 * Shows the outcome of an update check: an offer window for a found version, or a short message
 * box when there is none or the check failed. The driver builds each window from the item, the
 * running version and two callbacks, and the window passes every way of closing to its model,
 * which reports the end once. The driver tracks the open window through a QPointer, as the window
 * deletes itself on closing. A separate binding ties a menu action to the update manager.
 */
#include "ui/settings/update_offer_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/settings/settings_blocks.h"
#include "ui/settings/update_manager.h"

namespace lw {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

void showDialog(QMessageBox::Icon icon, const QString& title, const QString& text) {
  // The box is on the heap because show() returns at once; WA_DeleteOnClose frees it when the user
  // dismisses it.
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
}

}  // namespace

UpdateOfferWindow::UpdateOfferWindow(UpdateOfferModel::Dependencies deps, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(std::move(deps)) {
  setObjectName("updateOffer");
  setWindowTitle(tr("Software Update"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumWidth(460);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(8);

  auto* title = new QLabel(qs(model_.title()), this);
  title->setObjectName("offerTitle");
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  title->setFont(bold);
  layout->addWidget(title);
  auto* running = settingsSecondaryLabel(qs(model_.runningVersionText()), this);
  running->setObjectName("runningVersion");
  layout->addWidget(running);
  if (const auto date = model_.releaseDate()) {
    // The day is taken in UTC, so it is the same in every time zone: 1700000000 is 14 November
    // 2023 at 22:13 UTC, although local clocks two hours ahead already show the 15th.
    const QDate day = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date->unixSeconds()), Qt::UTC).date();
    auto* released = settingsSecondaryLabel(tr("Released %1").arg(QLocale().toString(day, QLocale::LongFormat)), this);
    released->setObjectName("releaseDate");
    layout->addWidget(released);
  }
  // Plain text: the notes come from outside and are shown, never interpreted.
  auto* notes = new QPlainTextEdit(qs(model_.notes()), this);
  notes->setObjectName("releaseNotes");
  notes->setReadOnly(true);
  notes->setMinimumHeight(160);
  layout->addWidget(notes, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* later = new QPushButton(tr("Later"), this);
  later->setObjectName("later");
  connect(later, &QPushButton::clicked, this, [this] {
    model_.later();
    close();
  });
  buttons->addWidget(later);
  auto* open = new QPushButton(tr("Open Download Page"), this);
  open->setObjectName("openDownloadPage");
  open->setDefault(true);
  // Without a page the button would only close the offer, so it stays disabled.
  open->setEnabled(model_.downloadPage().has_value());
  connect(open, &QPushButton::clicked, this, [this] {
    model_.openDownloadPage();
    close();
  });
  buttons->addWidget(open);
  layout->addLayout(buttons);
}

// Covers deletion without a close event, as when the driver is destroyed; after a normal close the
// model ignores this second report.
UpdateOfferWindow::~UpdateOfferWindow() { model_.windowClosed(); }

void UpdateOfferWindow::closeEvent(QCloseEvent* event) {
  model_.windowClosed();
  event->accept();
}

QtUpdateUserDriver::QtUpdateUserDriver(std::string runningVersion, std::function<void(const std::string&)> openURL)
    : runningVersion_(std::move(runningVersion)), openURL_(std::move(openURL)) {}

// The window has no parent, so the driver deletes it. The QPointer is null if the window is
// already gone, and deleting null does nothing.
QtUpdateUserDriver::~QtUpdateUserDriver() { delete offer_.data(); }

void QtUpdateUserDriver::showUpdateFound(const AppcastItem& item, std::function<void()> closed) {
  // Closing the old window runs its closed callback before the new offer exists, so the two offers
  // never overlap.
  if (offer_) offer_->close();
  offer_ = new UpdateOfferWindow({item, runningVersion_, openURL_, std::move(closed)});
  offer_->show();
  offer_->raise();
  offer_->activateWindow();
}

void QtUpdateUserDriver::showUpToDate() {
  showDialog(QMessageBox::Information, QObject::tr("You're up to date!"),
             QObject::tr("Larchwise %1 is the newest version available.").arg(qs(runningVersion_)));
}

void QtUpdateUserDriver::showCheckFailed(const std::string& reason) {
  showDialog(QMessageBox::Warning, QObject::tr("Update Check Failed"),
             QObject::tr("The update check failed: %1.").arg(qs(reason)));
}

Subscription bindCheckForUpdatesAction(QAction& action, UpdateManager& updates) {
  auto triggered = QObject::connect(&action, &QAction::triggered, &action, [&updates] { updates.checkForUpdates(); });
  // The observer hears only of later changes, so the starting state is set here.
  action.setEnabled(updates.canStartUserCheck());
  // The returned subscription holds this one, so cancelling it ends both the click handling and
  // the enabling. The manager is captured by reference and must outlive both.
  auto changes = std::make_shared<Subscription>(
      updates.observeChanges([&action, &updates] { action.setEnabled(updates.canStartUserCheck()); }));
  return Subscription([triggered, changes] {
    QObject::disconnect(triggered);
    changes->cancel();
  });
}

}  // namespace lw

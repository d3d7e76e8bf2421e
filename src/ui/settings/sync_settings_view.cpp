/*
 * Builds the sync page, the sheet that lists the log and the banner that shows the engine's
 * notices. The page creates its widgets once; afterwards refresh copies the model's state into
 * them on every change, while clicks go to the model or open a dialog. With an init error the page
 * shows a notice in place of its content. The sheet and the banner work the same way over the log
 * and the engine: subscribe, fill once, then refill on each change. Dialogs open without blocking
 * and delete themselves on close, so their handlers capture by value.
 */
#include "ui/settings/sync_settings_view.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "base/clock.h"
#include "platform/cloud/postgres/postgres_sync_container.h"
#include "sync/sync_engine.h"
#include "sync/sync_log_buffer.h"
#include "ui/common/relative_date_text.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Gray leaves the switch and shares the final return, which also covers a value outside the enum.
// Without a default label the compiler can warn when a new color is not handled.
QColor colorOf(SyncSettingsViewModel::DotColor color) {
  switch (color) {
    case SyncSettingsViewModel::DotColor::orange:
      return QColor(255, 149, 0);
    case SyncSettingsViewModel::DotColor::red:
      return QColor(255, 59, 48);
    case SyncSettingsViewModel::DotColor::green:
      return QColor(52, 199, 89);
    case SyncSettingsViewModel::DotColor::blue:
      return QColor(0, 122, 255);
    case SyncSettingsViewModel::DotColor::gray:
      break;
  }
  return QColor(142, 142, 147);
}

// The color comes from the palette's placeholder role, so it follows the theme. A caption is 85%
// of the normal size, for example 8.5 points from 10.
QLabel* secondary(const QString& text, QWidget* parent, bool caption = false) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::PlaceholderText);
  if (caption) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
  }
  return label;
}

QLabel* headline(const QString& text, QWidget* parent, double scale = 1.0) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  // Scaling needs a font sized in points: Qt returns -1 from pointSizeF when the size was set in
  // pixels.
  font.setPointSizeF(font.pointSizeF() * scale);
  label->setFont(font);
  return label;
}

// The pixmap is drawn once, at the parent's pixel ratio at that moment, so the parent must not be
// null.
QLabel* symbolLabel(const char* symbol, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(tintedSymbol(symbol, size, color, parent->devicePixelRatioF()));
  return label;
}

// Gives the time of day in the local time zone, without the date. The cast drops fractions of a
// second.
QString timeText(Date date) {
  return QLocale().toString(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date.unixSeconds())).time(),
                            QLocale::ShortFormat);
}

}  // namespace

// ---- the log sheet ----

SyncLogSheet::SyncLogSheet(SyncLogBuffer& log, QWidget* parent) : QDialog(parent), log_(log) {
  setObjectName("syncLogSheet");
  setWindowTitle(tr("Sync Log"));
  resize(560, 400);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  auto* header = new QHBoxLayout();
  header->addWidget(headline(tr("Sync Log"), this, 1.2));
  header->addStretch();
  copy_ = new QPushButton(tr("Copy"), this);
  copy_->setObjectName("copyLog");
  connect(copy_, &QPushButton::clicked, this, &SyncLogSheet::copyLog);
  header->addWidget(copy_);
  auto* done = new QPushButton(tr("Done"), this);
  done->setObjectName("doneLog");
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  header->addWidget(done);
  layout->addLayout(header);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);
  empty_ = secondary(tr("No log entries yet."), this);
  layout->addWidget(empty_);
  list_ = new QListWidget(this);
  list_->setObjectName("logEntries");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(list_, 1);
  // The callback captures this, so the subscription is held as a member of the sheet.
  entries_ = log_.entriesChanged().add([this] { reload(); });
  // Shows what the log already holds instead of waiting for the next change.
  reload();
}

// Rebuilds the whole list on each change, so a selection the user made in it is lost. Copy is
// enabled only while there is something to copy, and the placeholder text shows only while there
// is not.
void SyncLogSheet::reload() {
  const auto& entries = log_.entries();
  copy_->setEnabled(!entries.empty());
  empty_->setVisible(entries.empty());
  list_->clear();
  for (const auto& entry : entries) {
    // Passing list_ as the parent appends the item to the list and gives the list ownership, so
    // clear() deletes it.
    auto* item = new QListWidgetItem(timeText(entry.date) + "   " + q(entry.message), list_);
    // Entries of other levels keep the list's normal text color.
    if (entry.level == SyncLogEntry::Level::warning) item->setForeground(QColor(255, 149, 0));
    if (entry.level == SyncLogEntry::Level::error) item->setForeground(QColor(255, 59, 48));
  }
}

// Exports the log itself, not the selected rows. Unlike the rows, which show the time alone, the
// exported text gets date and time from the formatter passed here.
void SyncLogSheet::copyLog() {
  std::string text = log_.exportText([](Date date) {
    return QLocale()
        .toString(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date.unixSeconds())), QLocale::ShortFormat)
        .toStdString();
  });
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(q(text));
}

// ---- the notice ----

SyncNoticeBanner::SyncNoticeBanner(SyncEngine& engine, QWidget* parent) : QFrame(parent), engine_(engine) {
  setObjectName("syncNotice");
  // The selector names this frame, so the tint and the rounded corners do not spread to the label
  // and the button inside it. An alpha of 26 out of 255 is about 10%.
  setStyleSheet("#syncNotice { background: rgba(255, 149, 0, 26); border-radius: 8px; }");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 8, 10, 8);
  row->addWidget(symbolLabel("exclamationmark.triangle.fill", QColor(255, 149, 0), 16, this), 0, Qt::AlignTop);
  text_ = new QLabel(this);
  text_->setObjectName("syncNoticeText");
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(text_, 1);
  auto* dismiss = new QPushButton(tr("Dismiss"), this);
  dismiss->setObjectName("dismissSyncNotice");
  // Only tells the engine; hiding the banner is left to refresh, which does so once notices() is
  // empty.
  connect(dismiss, &QPushButton::clicked, this, [this] { engine_.dismissNotices(); });
  row->addWidget(dismiss, 0, Qt::AlignTop);
  changes_ = engine_.observeChanges([this] { refresh(); });
  refresh();
}

// Puts one notice on each line and hides the whole frame when there are none, so it takes no room
// in the surrounding layout.
void SyncNoticeBanner::refresh() {
  QStringList lines;
  for (const auto& line : engine_.notices()) lines << q(line);
  text_->setText(lines.join('\n'));
  setVisible(!lines.isEmpty());
}

// ---- the page ----

SyncSettingsView::SyncSettingsView(Dependencies deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName("syncSettingsView");
  // The lambda below captures this reference and outlives the constructor. It refers to the
  // injected Clock itself, which therefore has to live as long as the model.
  Clock& clock = deps_.clock;
  model_ = std::make_unique<SyncSettingsViewModel>(SyncSettingsViewModel::Dependencies{
      deps_.settings, deps_.engine, deps_.log, deps_.containerFactory, deps_.analytics, deps_.configFolder,
      [&clock](Date then) { return relativeDateText(then, clock.now()); }, deps_.passphrase});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  // Both parts are in the layout from the start; refresh shows exactly one of them.
  layout->addWidget(buildNotice());
  layout->addWidget(buildContent());
  layout->addStretch();
  // Subscribing comes after both build calls because refresh writes through widget pointers that
  // are null until then. changes_ is declared after model_, so it is destroyed before the model it
  // observes.
  changes_ = model_->observeChanges([this] { refresh(); });
  refresh();
}

SyncSettingsView::~SyncSettingsView() = default;

// Does not look at whether the event is spontaneous, so a show event sent by the window system
// reaches the model as well.
void SyncSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->handleAppear();
}

// Creates the notice with an empty text; refresh fills it from the init error and decides which of
// the two buttons apply to that error.
QWidget* SyncSettingsView::buildNotice() {
  notice_ = new QFrame(this);
  notice_->setObjectName("syncUnavailableNotice");
  notice_->setStyleSheet("#syncUnavailableNotice { background: rgba(255, 149, 0, 26); border-radius: 10px; }");
  auto* column = new QVBoxLayout(notice_);
  column->setSpacing(12);
  column->setAlignment(Qt::AlignHCenter);
  auto* icon = symbolLabel("icloud.slash", QColor(255, 149, 0), 40, notice_);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(headline(tr("Sync Unavailable"), notice_), 0, Qt::AlignHCenter);
  noticeText_ = secondary({}, notice_);
  noticeText_->setObjectName("noticeText");
  noticeText_->setAlignment(Qt::AlignHCenter);
  column->addWidget(noticeText_);
  retry_ = new QPushButton(tr("Retry"), notice_);
  retry_->setObjectName("retry");
  connect(retry_, &QPushButton::clicked, this, [this] { model_->retry(); });
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  noticeServerSettings_ = new QPushButton(tr("Sync Server Settings\u2026"), notice_);
  noticeServerSettings_->setObjectName("noticeServerSettings");
  connect(noticeServerSettings_, &QPushButton::clicked, this, &SyncSettingsView::showServerSettings);
  column->addWidget(noticeServerSettings_, 0, Qt::AlignHCenter);
  return notice_;
}

// Widgets that refresh has to update are kept in members; the rest are locals, owned by their
// parents and unchanged after this call. Has to run before the first refresh.
QWidget* SyncSettingsView::buildContent() {
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);

  auto* header = new QVBoxLayout();
  header->setSpacing(6);
  header->addWidget(headline(tr("Workspace Sync"), content_, 1.4));
  header->addWidget(secondary(tr("Keep your workspaces in sync across all your computers."), content_));
  column->addLayout(header);

  auto* account = new QHBoxLayout();
  account->setSpacing(12);
  accountIcon_ = new QLabel(content_);
  account->addWidget(accountIcon_, 0, Qt::AlignTop);
  auto* accountColumn = new QVBoxLayout();
  accountColumn->addWidget(headline(tr("Sync Server Account"), content_));
  accountText_ = secondary({}, content_);
  accountText_->setObjectName("accountText");
  accountColumn->addWidget(accountText_);
  accountProblem_ = secondary({}, content_);
  accountProblem_->setObjectName("accountProblem");
  // secondary() gives its labels the dimmed placeholder color; a problem with the account should
  // stand out as normal text.
  accountProblem_->setForegroundRole(QPalette::WindowText);
  accountColumn->addWidget(accountProblem_);
  accountColumn->addWidget(secondary(tr("Uses the account set in Sync Server Settings. All computers must sign in "
                                        "to the same sync server account to sync."),
                                     content_, true));
  account->addLayout(accountColumn, 1);
  accountServerSettings_ = new QPushButton(tr("Sync Server Settings\u2026"), content_);
  accountServerSettings_->setObjectName("accountServerSettings");
  connect(accountServerSettings_, &QPushButton::clicked, this, &SyncSettingsView::showServerSettings);
  account->addWidget(accountServerSettings_, 0, Qt::AlignTop);
  column->addLayout(account);

  syncSwitch_ = new QCheckBox(tr("Sync workspaces via the sync server"), content_);
  syncSwitch_->setObjectName("syncSwitch");
  // Uses clicked, not toggled: setChecked in refresh emits toggled but not clicked, so a state
  // coming from the model is not sent back to it as if the user had chosen it.
  connect(syncSwitch_, &QCheckBox::clicked, this, [this](bool on) { model_->setSyncEnabled(on); });
  column->addWidget(syncSwitch_);

  auto* statusBox = new QFrame(content_);
  statusBox->setObjectName("statusBox");
  statusBox->setStyleSheet("#statusBox { background: rgba(128, 128, 128, 20); border-radius: 10px; }");
  auto* status = new QHBoxLayout(statusBox);
  status->setContentsMargins(12, 12, 12, 12);
  status->setSpacing(12);
  statusDot_ = new QLabel(statusBox);
  statusDot_->setObjectName("statusDot");
  statusDot_->setFixedSize(12, 12);
  status->addWidget(statusDot_);
  auto* statusColumn = new QVBoxLayout();
  statusColumn->setSpacing(2);
  statusLabel_ = headline({}, statusBox);
  statusLabel_->setObjectName("statusLabel");
  statusColumn->addWidget(statusLabel_);
  lastSynced_ = secondary({}, statusBox, true);
  lastSynced_->setObjectName("lastSynced");
  statusColumn->addWidget(lastSynced_);
  // The banner has its own subscription to the engine, so refresh does not touch it and no pointer
  // to it is kept.
  statusColumn->addWidget(new SyncNoticeBanner(deps_.engine, statusBox));
  status->addLayout(statusColumn, 1);
  syncNow_ = new QPushButton(tr("Sync Now"), statusBox);
  syncNow_->setObjectName("syncNow");
  connect(syncNow_, &QPushButton::clicked, this, [this] { model_->syncNow(); });
  status->addWidget(syncNow_);
  column->addWidget(statusBox);

  auto* synced = new QWidget(content_);
  auto* syncedColumn = new QVBoxLayout(synced);
  syncedColumn->setSpacing(8);
  // Adds one row of icon and wrapping text to syncedColumn. Capturing by reference is fine because
  // the lambda is called only inside this function and never stored.
  auto line = [&](const char* symbol, const QColor& color, const QString& text) {
    auto* row = new QHBoxLayout();
    row->addWidget(symbolLabel(symbol, color, 14, synced));
    auto* label = new QLabel(text, synced);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    syncedColumn->addLayout(row);
  };
  const QColor green(52, 199, 89);
  const QColor orange(255, 149, 0);
  line("checkmark.circle.fill", green, tr("Workspace name, browser, URLs, hotkeys"));
  line("checkmark.circle.fill", green, tr("Linked apps and folders"));
  line("checkmark.circle.fill", green, tr("Quick links and environment variables"));
  auto* divider = new QFrame(synced);
  divider->setFrameShape(QFrame::HLine);
  syncedColumn->addWidget(divider);
  // The orange crosses mark what stays on each computer, in contrast to the green rows above the
  // divider.
  line("xmark.circle.fill", orange, tr("Saved window positions and sizes (per computer)"));
  line("xmark.circle.fill", orange, tr("Resolved monitor IDs and per-arrangement layouts"));
  syncedColumn->addWidget(secondary(tr("Monitor arrangements need to be recreated on each computer because display "
                                       "IDs and screen coordinates aren't portable."),
                                    synced, true));
  line("lock.fill", green, tr("Encrypted in transit (TLS) and at rest with your own key"));
  syncedColumn->addWidget(
      secondary(tr("Protected: workspace names, URLs, applications, environment values and device names are "
                   "encrypted on your computers before they are sent. The key stays on your computers; the sync "
                   "server holds it only sealed with your sync passphrase, so neither its administrator nor a copy "
                   "of its database can open your data. Not protected: your account name, how many workspaces you "
                   "have, when they change and how large they are. Anyone who learns your sync passphrase and can "
                   "read the server can open everything."),
                synced, true));
  // disclosure moves synced from content_ into a new section, and it is that section which goes
  // into the column.
  column->addWidget(disclosure(tr("What is and isn't synced"), synced));

  auto* advanced = new QWidget(content_);
  auto* advancedColumn = new QVBoxLayout(advanced);
  advancedColumn->setSpacing(12);
  auto* viewLog = new QPushButton(tr("View sync log"), advanced);
  viewLog->setObjectName("viewLog");
  connect(viewLog, &QPushButton::clicked, this, [this] {
    // A new sheet is made for each click and deletes itself on close. open() makes it window-modal
    // and returns at once, so nothing here waits for it.
    auto* sheet = new SyncLogSheet(deps_.log, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
  });
  advancedColumn->addWidget(viewLog, 0, Qt::AlignLeft);
  auto* reset = new QPushButton(tr("Reset sync data\u2026"), advanced);
  reset->setObjectName("resetSyncData");
  reset->setStyleSheet("color: rgb(255, 59, 48);");
  connect(reset, &QPushButton::clicked, this, &SyncSettingsView::askToReset);
  advancedColumn->addWidget(reset, 0, Qt::AlignLeft);
  column->addWidget(disclosure(tr("Advanced"), advanced));
  return content_;
}

// Wraps content in a section that starts collapsed under a toggle button. It takes over content by
// reparenting it, needs content_ to exist already, and leaves adding the returned section to the
// caller.
QWidget* SyncSettingsView::disclosure(const QString& title, QWidget* content) {
  auto* section = new QWidget(content_);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* toggle = new QToolButton(section);
  toggle->setText(title);
  toggle->setCheckable(true);
  toggle->setAutoRaise(true);
  toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle->setArrowType(Qt::RightArrow);
  QFont font = toggle->font();
  font.setBold(true);
  toggle->setFont(font);
  column->addWidget(toggle);
  content->setParent(section);
  content->setContentsMargins(20, 4, 0, 4);
  // Hidden explicitly, because Qt shows a child along with its parent unless the child was hidden
  // on purpose; otherwise the section would come up open beneath an arrow that says closed.
  content->setVisible(false);
  column->addWidget(content);
  // The section is the connection's context and the parent of both captured widgets, so the
  // handler cannot run after they are deleted together with it.
  connect(toggle, &QToolButton::toggled, section, [toggle, content](bool open) {
    toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    content->setVisible(open);
  });
  return section;
}

// Reads the whole state from the model each time rather than tracking what changed, so it may be
// called at any moment once the widgets exist.
void SyncSettingsView::refresh() {
  const auto& error = model_->initError();
  notice_->setVisible(error.has_value());
  content_->setVisible(!error.has_value());
  // The content is hidden in this case, so its widgets keep their old values until a refresh
  // without an error updates them.
  if (error) {
    noticeText_->setText(q(*error));
    retry_->setVisible(model_->noticeOffersRetry());
    noticeServerSettings_->setVisible(model_->noticeOffersServerSettings());
    return;
  }
  // Anything other than a definite true gets the orange exclamation mark.
  bool available = model_->accountAvailable() == true;
  accountIcon_->setPixmap(
      tintedSymbol(available ? "person.crop.circle.badge.checkmark" : "person.crop.circle.badge.exclamationmark", 22,
                   available ? QColor(52, 199, 89) : QColor(255, 149, 0), devicePixelRatioF()));
  accountText_->setText(q(model_->accountText()));
  const auto& problem = model_->accountProblem();
  accountProblem_->setText(problem ? q(*problem) : QString());
  accountProblem_->setVisible(problem.has_value());
  accountServerSettings_->setVisible(model_->accountOffersServerSettings());
  // The tick follows the model, so a click the model did not accept is undone here at the next
  // refresh.
  syncSwitch_->setChecked(model_->syncEnabled());
  syncSwitch_->setEnabled(model_->switchEnabled());
  // name() gives the color as "#rrggbb", for example "#34c759" for green (52, 199, 89). The radius
  // of 6 is half of the label's fixed 12 by 12 size, which makes the square a circle.
  statusDot_->setStyleSheet(QString("background: %1; border-radius: 6px;").arg(colorOf(model_->statusColor()).name()));
  statusLabel_->setText(q(model_->statusLabel()));
  std::string last = model_->lastSyncedLine();
  lastSynced_->setText(q(last));
  // An empty line is hidden so that it leaves no gap in the status box.
  lastSynced_->setVisible(!last.empty());
  syncNow_->setVisible(model_->showsSyncNow());
}

// Asks twice before anything is deleted: the model is called only when the destructive button of
// the second box is pressed. Both boxes are opened without blocking, so each next step lives in a
// buttonClicked handler.
void SyncSettingsView::askToReset() {
  auto* first = new QMessageBox(QMessageBox::Warning, tr("Reset sync data?"),
                                tr("This will delete all workspace data stored on the sync server for this account. "
                                   "Your local workspaces on this computer will not be touched. Other computers "
                                   "syncing to the same sync server account will be unlinked."),
                                QMessageBox::NoButton, this);
  first->setObjectName("resetConfirmation");
  first->setAttribute(Qt::WA_DeleteOnClose);
  first->addButton(QMessageBox::Cancel);
  auto* proceed = first->addButton(tr("Continue"), QMessageBox::DestructiveRole);
  connect(first, &QMessageBox::buttonClicked, this, [this, proceed](QAbstractButton* pressed) {
    // Compares with the button itself, so Cancel ends the matter here.
    if (pressed != proceed) return;
    // The second box is a child of the page, not of the first box, which deletes itself on closing
    // and would take a child with it.
    auto* second = new QMessageBox(QMessageBox::Warning, tr("Are you absolutely sure?"),
                                   tr("This action cannot be undone."), QMessageBox::NoButton, this);
    second->setObjectName("finalResetConfirmation");
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->addButton(QMessageBox::Cancel);
    auto* reset = second->addButton(tr("Reset Sync Data"), QMessageBox::DestructiveRole);
    connect(second, &QMessageBox::buttonClicked, this, [this, reset](QAbstractButton* button) {
      if (button == reset) model_->resetSyncData();
    });
    second->open();
  });
  first->open();
}

// Opens a form filled from the current settings. The fields are only widgets until Save is
// pressed, so Cancel changes nothing, and a failed save leaves the form open with what was typed.
void SyncSettingsView::showServerSettings() {
  auto* dialog = new QDialog(this);
  dialog->setObjectName("syncServerSettings");
  dialog->setWindowTitle(tr("Sync Server Settings"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout(dialog);
  SyncServerSettings current = model_->serverSettings();
  auto* host = new QLineEdit(q(current.host), dialog);
  host->setObjectName("host");
  host->setPlaceholderText(tr("sync.example.org"));
  auto* port = new QSpinBox(dialog);
  port->setObjectName("port");
  // Qt shows the special text at the minimum of the range, so port 0 reads "Default" and is saved
  // as 0. Values outside the range are clamped by setValue.
  port->setRange(0, 65535);
  port->setSpecialValueText(tr("Default"));
  port->setValue(static_cast<int>(current.port));
  auto* database = new QLineEdit(q(current.database), dialog);
  database->setObjectName("database");
  auto* user = new QLineEdit(q(current.user), dialog);
  user->setObjectName("user");
  auto* caCertificate = new QLineEdit(q(current.caCertificate), dialog);
  caCertificate->setObjectName("caCertificate");
  // What libpq takes when it is left blank, which depends on its version and the environment.
  const char* rootCertificate = std::getenv("PGSSLROOTCERT");
  // An unset variable must become nullopt, because building a std::string from a null pointer is
  // undefined. A variable that is set but empty is passed on as an empty string, so the two cases
  // stay distinct.
  caCertificate->setPlaceholderText(
      q(blankCaCertificateMeaning(rootCertificate ? std::optional<std::string>(rootCertificate) : std::nullopt)));
  auto* password = new QLineEdit(dialog);
  password->setObjectName("password");
  password->setEchoMode(QLineEdit::Password);
  // The field starts empty even when a password is stored; only the placeholder tells the two
  // cases apart. Leaving it empty therefore has to mean "keep", as the save handler below does.
  password->setPlaceholderText(model_->hasStoredPassword() ? tr("Unchanged") : tr("None stored"));
  auto* forgetPassword = new QCheckBox(tr("Forget the stored password"), dialog);
  forgetPassword->setObjectName("forgetPassword");
  // Without a stored password the box is hidden, so it cannot be ticked and a save cannot ask for
  // a removal.
  forgetPassword->setVisible(model_->hasStoredPassword());
  // Forgetting and entering a new password exclude each other. Clearing the box enables the field
  // again but does not bring back the text that was erased.
  connect(forgetPassword, &QCheckBox::toggled, password, [password](bool forget) {
    password->setEnabled(!forget);
    if (forget) password->clear();
  });
  form->addRow(tr("Host:"), host);
  form->addRow(tr("Port:"), port);
  form->addRow(tr("Database:"), database);
  form->addRow(tr("User:"), user);
  form->addRow(tr("CA certificate file:"), caCertificate);
  form->addRow(tr("Password:"), password);
  form->addRow(QString(), forgetPassword);
  auto* passphrase = new QLineEdit(dialog);
  passphrase->setObjectName("syncPassphrase");
  passphrase->setEchoMode(QLineEdit::Password);
  passphrase->setPlaceholderText(tr("Needed once on each computer"));
  form->addRow(tr("Sync passphrase:"), passphrase);
  auto* note = secondary(tr("The password is kept in its own private file, never in the settings. The sync "
                            "passphrase is never stored: it opens your sync key, which the sync server holds only "
                            "sealed with it. Use the same passphrase on every computer; it cannot be recovered."),
                         dialog, true);
  form->addRow(note);
  auto* error = secondary({}, dialog, true);
  error->setObjectName("error");
  // Takes no notice of earlier failures: each dialog starts without an error and shows one only
  // after its own save fails.
  error->hide();
  form->addRow(error);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // The handler runs long after this function has returned, so it copies the widget pointers. The
  // dialog owns those widgets and is also the connection's context, so the pointers are valid
  // whenever the handler runs.
  connect(buttons, &QDialogButtonBox::accepted, dialog, [=, this] {
    SyncServerSettings server;
    // Surrounding spaces are dropped from the connection fields but kept in the password and
    // passphrase, where they may be part of the secret.
    server.host = host->text().trimmed().toStdString();
    server.port = port->value();
    server.database = database->text().trimmed().toStdString();
    server.user = user->text().trimmed().toStdString();
    server.caCertificate = caCertificate->text().trimmed().toStdString();
    // Three cases reach the model: nullopt when the field was left empty, the typed text as a new
    // password, and an empty string to remove the stored one. The checkbox is tested last, so it
    // wins over the field.
    std::optional<std::string> secret;
    if (!password->text().isEmpty()) secret = password->text().toStdString();
    if (forgetPassword->isChecked()) secret = std::string();  // removes the file
    // A blank passphrase is passed as nullopt, not as an empty passphrase, so the model can tell
    // that none was typed.
    std::optional<std::string> typed;
    if (!passphrase->text().isEmpty()) typed = passphrase->text().toStdString();
    auto saved = model_->saveServerSettings(server, secret, typed);
    // Returning without accept() keeps the dialog and its input, so the user can correct the entry
    // and press Save again.
    if (!saved) {
      error->setText(q(saved.error().message));
      error->show();
      return;
    }
    dialog->accept();
  });
  dialog->open();
}

}  // namespace lw

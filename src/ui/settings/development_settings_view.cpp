/*
 * Builds the development page once and afterwards only updates it in place. The build methods
 * create the widgets and keep pointers to the ones that change; clicks go to the model, the model
 * notifies, and refresh() reads everything back from it. No click handler for the model changes a
 * widget directly, so the page shows what the model says. A finished forced check takes the same
 * path and ends in a message box, whose closing is reported back to the model.
 */
#include "ui/settings/development_settings_view.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/settings/settings_blocks.h"
#include "ui/settings/whats_new_developer_section_view.h"

namespace lw {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

DevelopmentSettings::DevelopmentSettings(DevelopmentSettingsModel::Dependencies deps, WhatsNewManager& whatsNew,
                                         QWidget* parent)
    : QWidget(parent), model_(deps) {
  setObjectName("developmentSettings");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  // The three groups must exist before refresh() runs, because it writes through the label, button
  // and check box pointers they set. The subscription comes after them for the same reason: a
  // notification leads straight to refresh().
  layout->addWidget(buildUpdateGroup());
  layout->addWidget(buildDebugGroup());
  layout->addWidget(buildResetGroup());
  layout->addWidget(new WhatsNewDeveloperSectionView(whatsNew, deps.settings, this));
  layout->addStretch();
  changes_ = model_.observeChanges([this] { refresh(); });
  refresh();
}

DevelopmentSettings::~DevelopmentSettings() = default;

QWidget* DevelopmentSettings::buildUpdateGroup() {
  auto* content = new QVBoxLayout;
  auto* caption =
      settingsSecondaryLabel(tr("Tests the update checker's automatic check against the update feed."), this);
  caption->setContentsMargins(0, 0, 0, 4);
  content->addWidget(caption);

  auto* box = new QFrame(this);
  box->setObjectName("updateStatus");
  // The id selector keeps the background and the rounded corners on this frame; a bare rule would
  // also reach the labels inside it.
  box->setStyleSheet("#updateStatus { background: rgba(128, 128, 128, 26); border-radius: 8px; }");
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setVerticalSpacing(8);
  // Puts a caption in column 0 and the value in column 1, and returns the value so that the caller
  // can keep it. The labels are created without a parent; setParent() makes the box their owner.
  auto addRow = [&](int row, const QString& label, QLabel* value) {
    grid->addWidget(settingsSecondaryLabel(label, box), row, 0);
    value->setParent(box);
    grid->addWidget(value, row, 1);
    return value;
  };
  // The feed text is set once here and is not part of refresh(), since the model's feedURL does
  // not change after construction.
  auto* feed = new QLabel(qs(model_.feedText()));
  feed->setObjectName("feedURL");
  feed->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  feed->setTextInteractionFlags(Qt::TextSelectableByMouse);
  addRow(0, tr("Feed URL:"), feed);
  automatic_ = addRow(1, tr("Automatic Updates:"), new QLabel);
  automatic_->setObjectName("automaticUpdates");
  lastCheck_ = addRow(2, tr("Last Check:"), new QLabel);
  lastCheck_->setObjectName("lastCheck");
  lastResult_ = addRow(3, tr("Last Result:"), new QLabel);
  lastResult_->setObjectName("lastResult");
  lastResult_->setWordWrap(true);
  // The caption of row 3 is made inside addRow, so it is fetched back from its grid cell.
  // refresh() needs it to hide the caption together with an empty result.
  lastResultRow_ = grid->itemAtPosition(3, 0)->widget();
  grid->setColumnStretch(1, 1);
  content->addWidget(box);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  // One wrapper holds the spinner and its text, so a single setVisible() shows or hides both.
  checking_ = new QWidget(this);
  auto* checkingRow = new QHBoxLayout(checking_);
  checkingRow->setContentsMargins(0, 0, 0, 0);
  auto* spinner = new QProgressBar(checking_);
  // A range from 0 to 0 makes Qt draw a busy indicator instead of a percentage.
  spinner->setRange(0, 0);
  spinner->setFixedSize(16, 16);
  spinner->setTextVisible(false);
  checkingRow->addWidget(spinner);
  checkingRow->addWidget(settingsSecondaryLabel(tr(DevelopmentSettingsModel::kChecking), checking_));
  buttons->addWidget(checking_);
  buttons->addStretch();
  forceCheck_ = new QPushButton(tr("Force Check for Updates"), this);
  forceCheck_->setObjectName("forceCheck");
  forceCheck_->setDefault(true);
  connect(forceCheck_, &QPushButton::clicked, this, [this] { model_.forceCheckForUpdates(); });
  buttons->addWidget(forceCheck_);
  content->addLayout(buttons);

  auto* warning = new QLabel(
      tr("Makes the update checker read the update feed at once; use it to test the feed's configuration."), this);
  warning->setWordWrap(true);
  warning->setStyleSheet("color: #d9822b;");
  warning->setContentsMargins(0, 4, 0, 0);
  content->addWidget(warning);
  return settingsGroupOf(tr("Update Checker Testing"), content);
}

QWidget* DevelopmentSettings::buildDebugGroup() {
  auto* content = new QVBoxLayout;
  auto* note = settingsSecondaryLabel(tr("Tools for testing by hand"), this);
  note->setContentsMargins(0, 0, 0, 4);
  content->addWidget(note);

  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(new QLabel(tr("Force show onboarding"), this));
  titles->addWidget(settingsSecondaryLabel(tr("Always show the onboarding flow on app launch"), this));
  row->addLayout(titles, 1);
  forceOnboarding_ = new QCheckBox(this);
  forceOnboarding_->setObjectName("forceShowOnboarding");
  forceOnboarding_->setAccessibleName(tr("Force show onboarding"));
  // Without a startOnboarding callback the switch and the trigger button below stay disabled.
  // Reading this once is enough, as the callback is set only when the model is built.
  forceOnboarding_->setEnabled(model_.hasOnboarding());
  // toggled is also sent when code changes the box, not just on a click; this is why refresh()
  // blocks the signal around setChecked().
  connect(forceOnboarding_, &QCheckBox::toggled, this, [this](bool on) { model_.setForceShowOnboarding(on); });
  row->addWidget(forceOnboarding_, 0, Qt::AlignVCenter);
  content->addLayout(row);

  auto* trigger = new QPushButton(tr("Trigger Onboarding Now"), this);
  trigger->setObjectName("triggerOnboarding");
  trigger->setEnabled(model_.hasOnboarding());
  connect(trigger, &QPushButton::clicked, this, [this] { model_.triggerOnboardingNow(); });
  content->addWidget(trigger, 0, Qt::AlignLeft);
  return settingsGroupOf(tr("Debug Tools"), content);
}

QWidget* DevelopmentSettings::buildResetGroup() {
  auto* content = new QVBoxLayout;
  auto* onboarding = new QPushButton(tr("Reset Onboarding State"), this);
  onboarding->setObjectName("resetOnboarding");
  // Both resets end in a notification from the model, so the page follows without more work here:
  // clearing the force flag, for example, also unticks the check box in the debug group.
  connect(onboarding, &QPushButton::clicked, this, [this] { model_.resetOnboardingState(); });
  content->addWidget(onboarding, 0, Qt::AlignLeft);
  auto* all = new QPushButton(tr("Reset All Settings"), this);
  all->setObjectName("resetAllSettings");
  all->setStyleSheet("color: #d93025;");
  connect(all, &QPushButton::clicked, this, [this] { model_.resetAllSettings(); });
  content->addWidget(all, 0, Qt::AlignLeft);
  return settingsGroupOf(tr("Reset Options"), content);
}

void DevelopmentSettings::refresh() {
  const bool automatic = model_.automaticUpdatesEnabled();
  automatic_->setText(automatic ? tr("Enabled") : tr("Disabled"));
  automatic_->setStyleSheet(automatic ? "color: #2e9e44;" : "color: #d9822b;");
  lastCheck_->setText(qs(model_.lastCheckText()));
  const auto result = model_.lastResult();
  lastResult_->setText(qs(result));
  lastResult_->setVisible(!result.empty());
  lastResultRow_->setVisible(!result.empty());
  // During a forced check the spinner shows and the button is disabled. With no update manager the
  // spinner stays hidden and the button is disabled all the same, because canForceCheck() needs
  // both a manager and no running check.
  checking_->setVisible(model_.isCheckingForUpdate());
  forceCheck_->setEnabled(model_.canForceCheck());
  {
    // Keeps setChecked() from sending toggled, which would call back into the model in the middle
    // of a refresh.
    const QSignalBlocker block(forceOnboarding_);
    forceOnboarding_->setChecked(model_.forceShowOnboarding());
  }
  // The model keeps its showing flag up until the box is closed, and other changes can cause a
  // refresh meanwhile. The pointer test stops each of those from opening another box.
  if (model_.showingUpdateCheckResult() && !resultAlert_) {
    resultAlert_ =
        new QMessageBox(QMessageBox::NoIcon, tr("Update Check"), qs(model_.updateCheckResult()), QMessageBox::Ok, this);
    resultAlert_->setObjectName("updateCheckAlert");
    resultAlert_->setAttribute(Qt::WA_DeleteOnClose);
    // Qt deletes the box after it closes, so the pointer is cleared here. The dismissal then
    // lowers the flag before it notifies, and the refresh that follows opens nothing.
    connect(resultAlert_, &QMessageBox::finished, this, [this] {
      resultAlert_ = nullptr;
      model_.dismissUpdateCheckResult();
    });
    // open() returns at once, so refresh() does not wait for the user; the answer arrives through
    // finished.
    resultAlert_->open();
  }
}

}  // namespace lw

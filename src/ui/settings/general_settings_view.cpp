/*
 * Builds the General page and connects each control to the object that owns its value: the
 * appearance manager, the login item, the settings store or the update manager. Choices go out
 * through callbacks given to the controls. Two subscriptions bring changes back, one rebuilding
 * the workspace menu and one refreshing the update rows. Both pickers store their values as item
 * data, so what is saved does not depend on a translated title or a position in the menu. The
 * widgets belong to their Qt parents; the members only point to them.
 */
#include "ui/settings/general_settings_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/log.h"
#include "base/settings.h"
#include "platform/autostart/login_item.h"
#include "ui/common/symbol_icon.h"
#include "ui/settings/settings_blocks.h"
#include "ui/settings/update_manager.h"

namespace lw {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A title column that takes the width the control beside it leaves.
QHBoxLayout* controlRow(QWidget* row, const QString& title, const std::optional<QString>& subtitle) {
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(16);
  line->addWidget(settingsTitleColumn(title, subtitle, row), 1);
  return line;
}

}  // namespace

AppearanceModeDropdown::AppearanceModeDropdown(const QString& title, const std::optional<QString>& subtitle,
                                               Mode selection, std::function<void(Mode)> choose, QWidget* parent)
    : QWidget(parent), setSelection_(std::move(choose)) {
  auto* line = controlRow(this, title, subtitle);
  menu_ = new QComboBox(this);
  menu_->setObjectName("appearanceMode");
  menu_->setAccessibleName(title);
  menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Each item carries its mode as an integer, which selection() and setSelection() use instead of
  // the index. The temporary string lives until addItem() returns, so the pointer handed to tr()
  // stays valid.
  for (Mode mode : AppearanceManager::kAllModes)
    menu_->addItem(symbolIcon(AppearanceManager::symbol(mode)), tr(std::string(AppearanceManager::label(mode)).c_str()),
                   static_cast<int>(mode));
  setSelection(selection);
  line->addWidget(menu_, 0, Qt::AlignVCenter);
  // activated is sent only when the user picks an entry, even the current one again. A call to
  // setSelection() therefore moves the menu without reaching the callback.
  connect(menu_, &QComboBox::activated, this, [this](int index) {
    if (setSelection_) setSelection_(static_cast<Mode>(menu_->itemData(index).toInt()));
  });
}

AppearanceModeDropdown::Mode AppearanceModeDropdown::selection() const {
  // With no entry selected the data is invalid and toInt() gives 0, so the result is the mode
  // whose value is 0.
  return static_cast<Mode>(menu_->currentData().toInt());
}

void AppearanceModeDropdown::setSelection(Mode mode) {
  // findData() gives -1 for a mode that has no item, and that index clears the selection.
  menu_->setCurrentIndex(menu_->findData(static_cast<int>(mode)));
}

StartupWorkspacePicker::StartupWorkspacePicker(std::string stored, std::vector<StartupWorkspace> workspaces,
                                               std::function<void(const std::string&)> setSelection, QWidget* parent)
    : QWidget(parent),
      stored_(std::move(stored)),
      workspaces_(std::move(workspaces)),
      setSelection_(std::move(setSelection)) {
  auto* line = controlRow(this, tr("When Larchwise starts"),
                          tr("Restore a workspace automatically. Turn on \u2018Quit irrelevant apps\u2019 in a "
                             "workspace to also close apps that aren't part of it."));
  menu_ = new QComboBox(this);
  menu_->setObjectName("startupWorkspaceAction");
  menu_->setAccessibleName(tr("When Larchwise starts"));
  menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  line->addWidget(menu_, 0, Qt::AlignVCenter);
  rebuild();
  connect(menu_, &QComboBox::activated, this, [this](int index) {
    // The member is updated before the callback, so a later rebuild() selects the new choice and
    // not the text given at construction.
    stored_ = menu_->itemData(index).toString().toStdString();
    if (setSelection_) setSelection_(stored_);
  });
}

void StartupWorkspacePicker::setWorkspaces(std::vector<StartupWorkspace> workspaces) {
  workspaces_ = std::move(workspaces);
  rebuild();
}

void StartupWorkspacePicker::rebuild() {
  // Clearing and refilling the menu changes its current index but does not send activated, so a
  // rebuild stores nothing.
  menu_->clear();
  for (const auto& entry : StartupWorkspacePickerModel::entries(workspaces_)) {
    if (entry.kind == StartupWorkspacePickerModel::Entry::Kind::divider) {
      // A separator counts as an item. The test below goes by that count, so only entries placed
      // at index 0 or 1 are translated, and a divider ahead of them would use up one of the two
      // places.
      menu_->insertSeparator(menu_->count());
      continue;
    }
    // The two fixed entries are ours to translate; workspace names are shown as they are.
    const bool fixed = menu_->count() < 2;
    menu_->addItem(fixed ? tr(entry.title.c_str()) : text(entry.title), text(entry.tag));
  }
  // Only the entry to show is worked out here; stored_ is left alone. When the workspaces change
  // again, the new list is matched against the same saved tag, not against what the menu happened
  // to show in between.
  const auto selected = StartupWorkspacePickerModel::selectedTag(stored_, workspaces_);
  menu_->setCurrentIndex(menu_->findData(text(selected)));
}

ComprehensiveGeneralSettings::ComprehensiveGeneralSettings(Dependencies deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName("generalSettings");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  // The order of these calls is the order on the page. They also set the pointers that the two
  // subscriptions and refreshUpdates() use, so they have to come first.
  column->addWidget(buildAppearance());
  column->addWidget(buildStartup());
  column->addWidget(buildUpdates());

  // Both workspace callbacks are optional, and calling an empty std::function would throw. Without
  // the observer the list read at construction stays; without the getter the menu is built from an
  // empty list.
  if (deps_.observeWorkspaces)
    workspacesChanged_ = deps_.observeWorkspaces([this] {
      startupPicker_->setWorkspaces(deps_.workspaces ? deps_.workspaces() : std::vector<StartupWorkspace>{});
    });
  updatesChanged_ = deps_.updates.observeChanges([this] { refreshUpdates(); });
  refreshUpdates();
}

ComprehensiveGeneralSettings::~ComprehensiveGeneralSettings() = default;

QWidget* ComprehensiveGeneralSettings::buildAppearance() {
  auto* group = new SettingsGroup(tr("Appearance"), this);
  // The lambda captures a reference to the manager itself, not to this local name, so it stays
  // usable after the method returns for as long as the manager lives.
  AppearanceManager& appearance = deps_.appearance;
  group->addRow(new AppearanceModeDropdown(tr("Appearance mode"), tr("Choose how the app should appear"),
                                           appearance.getColorSchemeMode(),
                                           [&appearance](auto mode) { appearance.setColorSchemeMode(mode); }));
  return group;
}

QWidget* ComprehensiveGeneralSettings::buildStartup() {
  auto* group = new SettingsGroup(tr("Startup"), this);
  // The switch shows the autostart entry, not a stored wish: nothing is registered unless the user
  // turns it on here.
  launchAtLogin_ = new SettingsCheckbox(tr("Launch at login"), tr("Start Larchwise automatically when you log in"),
                                        deps_.loginItem.isEnabled(), [this](bool on) { setLaunchAtLogin(on); });
  launchAtLogin_->setObjectName("launchAtLogin");
  group->addRow(launchAtLogin_);

  Settings& settings = deps_.settings;
  // Where no action was ever stored, the picker starts from the tag "none".
  startupPicker_ = new StartupWorkspacePicker(
      settings.string(StartupWorkspacePickerModel::kStartupWorkspaceActionKey).value_or("none"),
      deps_.workspaces ? deps_.workspaces() : std::vector<StartupWorkspace>{}, [&settings](const std::string& tag) {
        settings.setString(StartupWorkspacePickerModel::kStartupWorkspaceActionKey, tag);
      });
  group->addRow(startupPicker_);

  // A missing key counts as on. With nothing stored the first test gives true; with a stored false
  // the first test fails and boolValue() gives false, so the box is off only after it was turned
  // off.
  const bool shown = !settings.contains(kShowInTaskbarKey) || settings.boolValue(kShowInTaskbarKey);
  showInTaskbar_ = new SettingsCheckbox(tr("Show in the taskbar"), tr("Show Larchwise in the taskbar while it runs"),
                                        shown, [&settings](bool on) { settings.setBool(kShowInTaskbarKey, on); });
  showInTaskbar_->setObjectName("showInTaskbar");
  group->addRow(showInTaskbar_);
  return group;
}

void ComprehensiveGeneralSettings::setLaunchAtLogin(bool on) {
  // The autostart entry is written first and the setting only after that succeeded. In the other
  // order a failed write would leave a stored value that the session does not follow.
  auto written = deps_.loginItem.setEnabled(on);
  if (!written) {
    log::event("\u26A0\uFE0F", "Settings",
               std::string("Launch at login could not be turned ") + (on ? "on: " : "off: ") + written.error().message);
    // The entry is read again instead of assuming the opposite of the request, so the switch shows
    // the state that is really there.
    launchAtLogin_->setOn(deps_.loginItem.isEnabled());
    return;
  }
  deps_.settings.setBool(kLaunchOnStartupKey, on);
}

QWidget* ComprehensiveGeneralSettings::buildUpdates() {
  auto* group = new SettingsGroup(tr("Updates"), this);
  UpdateManager& updates = deps_.updates;
  // The manager's call takes no value and flips the current one. If checks are already on and the
  // callback arrives with true, calling it without the comparison would turn them off.
  automaticChecks_ = new SettingsCheckbox(tr("Check for updates automatically"),
                                          tr("Larchwise will check for new versions periodically"),
                                          updates.automaticUpdatesEnabled(), [&updates](bool on) {
                                            // The controller flips its switch; ask only for a real change.
                                            if (on != updates.automaticUpdatesEnabled())
                                              updates.setAutomaticUpdatesEnabled();
                                          });
  automaticChecks_->setObjectName("automaticUpdateChecks");
  group->addRow(automaticChecks_);

  auto* status = new QWidget(group);
  status->setObjectName("updateStatus");
  auto* line = new QHBoxLayout(status);
  line->setContentsMargins(0, 8, 0, 0);
  line->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  lastChecked_ = new QLabel(status);
  lastChecked_->setObjectName("lastChecked");
  interval_ = new QLabel(status);
  interval_->setObjectName("updateInterval");
  for (QLabel* label : {lastChecked_, interval_}) {
    QFont small = label->font();
    small.setPointSizeF(12);
    label->setFont(small);
    // Using a palette role instead of a fixed colour lets the muted text follow the current
    // palette.
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    texts->addWidget(label);
  }
  line->addLayout(texts, 1);
  check_ = new QPushButton(tr("Check for Updates"), status);
  check_->setObjectName("checkForUpdates");
  // The click only starts the check. The button, spinner and date change when the manager reports
  // it and refreshUpdates() runs.
  connect(check_, &QPushButton::clicked, this, [this] { deps_.updates.checkForUpdates(); });
  line->addWidget(check_);
  spinner_ = new QProgressBar(status);
  spinner_->setObjectName("updateProgress");
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setFixedSize(16, 16);
  line->addWidget(spinner_);
  group->addRow(status);
  return group;
}

// Reads every value from the manager again and keeps none, so it can run at any time after
// buildUpdates() and as often as needed.
void ComprehensiveGeneralSettings::refreshUpdates() {
  const UpdateManager& updates = deps_.updates;
  automaticChecks_->setOn(updates.automaticUpdatesEnabled());
  // Without a feed nothing could be checked: the switch would promise what the build cannot do.
  automaticChecks_->setEnabled(deps_.updatesConfigured);
  // One label serves both cases: it shows the last check, or explains why there is none. The
  // interval has no meaning without a feed and is hidden, then shown again in the other branch.
  if (deps_.updatesConfigured) {
    lastChecked_->setText(tr("Last checked: ") + QString::fromStdString(updates.lastCheckDescription()));
    interval_->setText(tr("Update interval: ") + QString::fromStdString(updates.updateIntervalDescription()));
    interval_->show();
  } else {
    lastChecked_->setText(tr("Update checks are not set up in this build; your package manager installs updates."));
    interval_->hide();
  }
  // The button needs both a configured feed and a manager that can start a check now. The spinner
  // depends on the running update alone.
  check_->setEnabled(deps_.updatesConfigured && updates.canStartUserCheck());
  spinner_->setVisible(updates.updateInProgress());
}

}  // namespace lw

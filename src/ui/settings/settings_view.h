#pragma once
// The Preferences window's content. It takes the pending tab when it comes on screen and on every
// "larchwise.preferences.selectTab" notice, and Escape closes the window. The pages themselves
// arrive with the settings window; until then the view names the selected tab and says so.

#include <QWidget>
#include <functional>
#include <optional>

#include "base/observers.h"
#include "ui/settings/settings_tab.h"

class QLabel;

namespace lw {

class NotificationCenter;

class SettingsView : public QWidget {
  Q_OBJECT

 public:
  struct Dependencies {
    // Reads the app state's pending tab and clears it; none when no tab is pending.
    std::function<std::optional<SettingsTab>()> takeInitialTab;
    NotificationCenter& notifications;
    // Closes the window that holds the view, later on the main thread.
    std::function<void()> closeWindow;
  };

  explicit SettingsView(Dependencies deps, QWidget* parent = nullptr);
  ~SettingsView() override;

  SettingsTab selectedTab() const { return selectedTab_; }
  void setSelectedTab(SettingsTab tab);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void takePendingTab();

  Dependencies deps_;
  SettingsTab selectedTab_ = SettingsTab::general;
  bool appeared_ = false;
  QLabel* header_ = nullptr;
  Subscription selectTab_;
};

}  // namespace lw

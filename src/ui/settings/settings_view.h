#pragma once
// The Preferences window's content: a sidebar of the six listed tabs (Development is reached only
// by asking for it) beside a scrolling page under the tab's title. Each page is built anew from its
// factory whenever it is shown; a tab without a factory shows its title alone. It takes the pending
// tab when it comes on screen and on every "larchwise.preferences.selectTab" notice, and Escape
// closes the window.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "base/observers.h"
#include "ui/settings/settings_tab.h"

class QLabel;
class QListWidget;
class QScrollArea;
class QSplitter;

namespace lw {

class AnalyticsService;
class NotificationCenter;
class Settings;
class SettingsViewModel;

using SettingsPageFactory = std::function<QWidget*()>;
// The Privacy page starts from the stored opt-in, read when the page is built.
using PrivacyPageFactory = std::function<QWidget*(bool analyticsOptedIn)>;

struct SettingsPages {
  SettingsPageFactory general;
  SettingsPageFactory shortcuts;
  SettingsPageFactory sync;
  SettingsPageFactory integrations;
  PrivacyPageFactory privacy;
  SettingsPageFactory about;
  SettingsPageFactory development;
};

class SettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSidebarMinimumWidth = 220;
  static constexpr int kSidebarIdealWidth = 260;
  static constexpr int kSidebarMaximumWidth = 320;

  struct Dependencies {
    Settings& settings;
    NotificationCenter& notifications;
    AnalyticsService* analytics = nullptr;
    // Reads the app state's pending tab and clears it; none when no tab is pending.
    std::function<std::optional<SettingsTab>()> takeInitialTab;
    // Closes the window that holds the view, later on the main thread.
    std::function<void()> closeWindow;
    SettingsPages pages;
  };

  explicit SettingsView(Dependencies deps, QWidget* parent = nullptr);
  ~SettingsView() override;

  SettingsTab selectedTab() const;
  void setSelectedTab(SettingsTab tab);
  QListWidget* sidebar() const { return sidebar_; }
  // The page shown under the header; null for a tab without one.
  QWidget* page() const { return page_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* buildSidebar();
  void refreshSidebar();
  void showSelectedPage();
  QWidget* makePage(SettingsTab tab);

  Dependencies deps_;
  std::unique_ptr<SettingsViewModel> model_;
  bool appeared_ = false;
  QSplitter* splitter_ = nullptr;
  QListWidget* sidebar_ = nullptr;
  QScrollArea* detail_ = nullptr;
  QLabel* header_ = nullptr;
  QWidget* page_ = nullptr;
  Subscription selectTab_;
};

}  // namespace lw

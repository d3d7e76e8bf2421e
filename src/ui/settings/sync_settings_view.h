#pragma once
// The page of the settings window's sync tab, over SyncSettingsViewModel, and the sheet that lists
// the sync log. The page checks the account each time it comes on screen.

#include <QDialog>
#include <QFrame>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "base/observers.h"
#include "sync/sync_settings_view_model.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace lw {

class Clock;
class SyncPassphrase;

class SyncLogSheet : public QDialog {
  Q_OBJECT

 public:
  explicit SyncLogSheet(SyncLogBuffer& log, QWidget* parent = nullptr);

  // Puts the log's export text on the clipboard.
  void copyLog();

 private:
  void reload();

  SyncLogBuffer& log_;
  QPushButton* copy_ = nullptr;
  QLabel* empty_ = nullptr;
  QListWidget* list_ = nullptr;
  Subscription entries_;
};

// What sync did to the user's workspaces ("'Falcon' was changed on two computers; the other
// version is kept in …"), with a button that dismisses it; hidden while there is nothing to say.
// The sync page's status shows it, and so does the main window.
class SyncNoticeBanner : public QFrame {
  Q_OBJECT

 public:
  explicit SyncNoticeBanner(SyncEngine& engine, QWidget* parent = nullptr);

 private:
  void refresh();

  SyncEngine& engine_;
  QLabel* text_ = nullptr;
  Subscription changes_;
};

class SyncSettingsView : public QWidget {
  Q_OBJECT

 public:
  struct Dependencies {
    Settings& settings;
    SyncEngine& engine;
    SyncLogBuffer& log;
    SyncContainerFactory& containerFactory;
    AnalyticsService& analytics;
    Clock& clock;
    std::filesystem::path configFolder;
    SyncPassphrase* passphrase = nullptr;
  };

  explicit SyncSettingsView(Dependencies deps, QWidget* parent = nullptr);
  ~SyncSettingsView() override;

  SyncSettingsViewModel& model() { return *model_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildNotice();
  QWidget* buildContent();
  QWidget* disclosure(const QString& title, QWidget* content);
  void refresh();
  void askToReset();
  void showServerSettings();

  Dependencies deps_;
  std::unique_ptr<SyncSettingsViewModel> model_;
  Subscription changes_;

  QWidget* notice_ = nullptr;
  QLabel* noticeText_ = nullptr;
  QPushButton* retry_ = nullptr;
  QPushButton* noticeServerSettings_ = nullptr;

  QWidget* content_ = nullptr;
  QLabel* accountIcon_ = nullptr;
  QLabel* accountText_ = nullptr;
  QLabel* accountProblem_ = nullptr;
  QPushButton* accountServerSettings_ = nullptr;
  QCheckBox* syncSwitch_ = nullptr;
  QLabel* statusDot_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* lastSynced_ = nullptr;
  QPushButton* syncNow_ = nullptr;
};

}  // namespace lw

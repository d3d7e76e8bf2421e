#pragma once
// Where the user decides about usage data: the sheet that asks once over the main window, and the
// Privacy page of the settings window with its switch and what is and is not collected.

#include <QDialog>
#include <QWidget>

#include "ui/settings/analytics_consent.h"

class QLabel;
class QPushButton;

namespace lw {

class SettingsCheckbox;

// 460 wide. "Not Now" (Escape) declines and "Enable" (Return) accepts; either closes the sheet.
class AnalyticsOptInView : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;

  explicit AnalyticsOptInView(AnalyticsConsent::Dependencies deps, QWidget* parent = nullptr);

  QPushButton* notNowButton() const { return notNow_; }
  QPushButton* enableButton() const { return enable_; }

  void accept() override;
  void reject() override;

 private:
  AnalyticsConsent consent_;
  QPushButton* notNow_ = nullptr;
  QPushButton* enable_ = nullptr;
};

// The switch shows the stored choice each time the page is shown.
class PrivacySettingsView : public QWidget {
  Q_OBJECT

 public:
  explicit PrivacySettingsView(AnalyticsConsent::Dependencies deps, QWidget* parent = nullptr);

  SettingsCheckbox* optInSwitch() const { return switch_; }
  // The line saying this build sends nothing; null on a build with an analytics server.
  QLabel* notConfiguredLine() const { return notConfigured_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AnalyticsConsent consent_;
  bool isOptedIn_ = false;
  SettingsCheckbox* switch_ = nullptr;
  QLabel* notConfigured_ = nullptr;
};

}  // namespace lw

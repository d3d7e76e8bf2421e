#pragma once
// The page of the settings window's About tab (identity, description, links, copyright) and the
// open-source acknowledgements sheet it opens.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>

#include "ui/settings/about_settings_model.h"

namespace lw {

class LicensesView : public QDialog {
  Q_OBJECT

 public:
  explicit LicensesView(const AboutSettingsModel& model, QWidget* parent = nullptr);
};

class ComprehensiveAboutSettings : public QWidget {
  Q_OBJECT

 public:
  // `openURL` opens an address in the default browser and returns at once.
  ComprehensiveAboutSettings(AboutSettingsModel model, std::function<void(const std::string&)> openURL,
                             QWidget* parent = nullptr);

  void showLicenses();

 private:
  QWidget* linkButton(const AboutLink& link);

  AboutSettingsModel model_;
  std::function<void(const std::string&)> openURL_;
};

}  // namespace lw

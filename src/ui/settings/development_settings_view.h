#pragma once
// The page of the settings window's development tab, which the sidebar never lists: update
// testing, onboarding tools, resets, and the release-notes testing group.

#include <QWidget>
#include <memory>

#include "base/observers.h"
#include "ui/settings/development_settings_model.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QMessageBox;

namespace lw {

class WhatsNewManager;

class DevelopmentSettings : public QWidget {
  Q_OBJECT

 public:
  DevelopmentSettings(DevelopmentSettingsModel::Dependencies deps, WhatsNewManager& whatsNew,
                      QWidget* parent = nullptr);
  ~DevelopmentSettings() override;

  DevelopmentSettingsModel& model() { return model_; }

 private:
  QWidget* buildUpdateGroup();
  QWidget* buildDebugGroup();
  QWidget* buildResetGroup();
  void refresh();

  DevelopmentSettingsModel model_;
  QLabel* automatic_ = nullptr;
  QLabel* lastCheck_ = nullptr;
  QWidget* lastResultRow_ = nullptr;
  QLabel* lastResult_ = nullptr;
  QWidget* checking_ = nullptr;
  QPushButton* forceCheck_ = nullptr;
  QCheckBox* forceOnboarding_ = nullptr;
  QMessageBox* resultAlert_ = nullptr;
  Subscription changes_;
};

}  // namespace lw

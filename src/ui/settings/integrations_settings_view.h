#pragma once
// The page of the settings window's Integrations tab: the launcher index card with its switch, the
// index file's path with "Show in File Manager" while the switch is on, and the store link.

#include <QWidget>

#include "ui/settings/integrations_settings_model.h"

class QCheckBox;

namespace lw {

class IntegrationsSettingsView : public QWidget {
  Q_OBJECT

 public:
  explicit IntegrationsSettingsView(IntegrationsSettingsModel::Dependencies deps, QWidget* parent = nullptr);

  IntegrationsSettingsModel& model() { return model_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  IntegrationsSettingsModel model_;
  QCheckBox* toggle_ = nullptr;
  QWidget* pathBlock_ = nullptr;
  bool appeared_ = false;
};

}  // namespace lw

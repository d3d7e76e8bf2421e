#pragma once
// The compact settings panel: 600 × 500, a segmented tab picker over General, Shortcuts, Accounts
// and Advanced, and "Done". Nothing in the application presents it. Each tab's page is built anew
// when it is selected, so the Accounts switches start off every time.

#include <QWidget>
#include <functional>

#include "ui/main/compact_settings_model.h"

class QButtonGroup;
class QScrollArea;

namespace lw {

class CompactSettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 500;

  // `dismiss` closes whatever presents the panel; empty when nothing does.
  CompactSettingsView(Settings& settings, AppearanceManager& appearance, std::function<void()> dismiss,
                      QWidget* parent = nullptr);

  CompactSettingsModel::Tab selectedTab() const { return selectedTab_; }
  void setSelectedTab(CompactSettingsModel::Tab tab);
  QWidget* page() const { return page_; }

 private:
  QWidget* buildGeneral();
  QWidget* buildShortcuts();
  QWidget* buildAccounts();
  QWidget* buildAdvanced();

  CompactSettingsModel model_;
  std::function<void()> dismiss_;
  CompactSettingsModel::Tab selectedTab_ = CompactSettingsModel::Tab::general;
  QButtonGroup* tabs_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
};

}  // namespace lw

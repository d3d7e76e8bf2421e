#pragma once
// The Firefox companion setup offered in place of the capture window's card: Intro, Connecting
// and Ready over FirefoxSetupSheetModel, with a drag handle that moves the window.

#include <QWidget>
#include <memory>

#include "capture/firefox_setup_sheet_model.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace lw {

class FirefoxCaptureSetupSheet final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 460;

  explicit FirefoxCaptureSetupSheet(FirefoxSetupSheetModel::Dependencies deps, QWidget* parent = nullptr);
  ~FirefoxCaptureSetupSheet() override;

  FirefoxSetupSheetModel& model() { return *model_; }
  QPushButton* primaryButton() const { return primary_; }
  QPushButton* withoutTabsButton() const { return withoutTabs_; }

 private:
  void render();

  std::unique_ptr<FirefoxSetupSheetModel> model_;
  Subscription subscription_;
  QLabel* status_;
  QLabel* title_;
  QLabel* subtitle_;
  QWidget* skipNote_;
  QWidget* messageRow_;
  QLabel* message_;
  QCheckBox* dontAsk_;
  QPushButton* withoutTabs_;
  QPushButton* primary_;
};

}  // namespace lw

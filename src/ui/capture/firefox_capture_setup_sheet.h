#pragma once
// The companion setup offered in place of the capture window's card: Intro, Connecting and Ready
// over FirefoxSetupSheetModel, for Firefox or a Chromium-family browser, with a drag handle that
// moves the window. The sheet never grows past its screen's free area: its body scrolls and the
// buttons stay in sight.

#include <QWidget>
#include <memory>

#include "capture/firefox_setup_sheet_model.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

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
  QPushButton* tryAgainButton() const { return tryAgain_; }
  QScrollArea* body() const { return body_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void fitToScreen();

  std::unique_ptr<FirefoxSetupSheetModel> model_;
  Subscription subscription_;
  QScrollArea* body_;
  QLabel* status_;
  QLabel* title_;
  QLabel* subtitle_;
  QWidget* skipNote_;
  QWidget* steps_;
  QWidget* messageRow_;
  QLabel* message_;
  QPushButton* tryAgain_;
  QCheckBox* dontAsk_;
  QPushButton* withoutTabs_;
  QPushButton* primary_;
};

// Moves a top-level window the least it takes to lie inside its screen's free area (above docks
// and panels), as far as it fits.
void keepWindowOnScreen(QWidget* window);

}  // namespace lw

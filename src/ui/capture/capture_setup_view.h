#pragma once
// The capture window's content: the card with its header, destination switch, name field or
// workspace pop-up, notices and buttons, or the Firefox companion sheet in its place; the replace
// alert; the focus rules. All behaviour is CaptureSetupController's; this view only shows it.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_setup_controller.h"
#include "capture/firefox_setup_sheet_model.h"

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace lw {

class CaptureModeSegmentedControl;
class CaptureWorkspacePopUpButton;
class FirefoxCaptureSetupSheet;

class CaptureSetupView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 480;
  static constexpr int kMinimumHeight = 320;
  static constexpr double kNameFocusDelaySeconds = 0.12;

  struct Dependencies {
    CaptureSetupController::Dependencies controller;
    // The sheet's services; the view fills in its completion.
    FirefoxSetupSheetModel::Dependencies sheet;
    // The Chromium family's sheet, made when it is offered (it names the browser then running).
    std::function<FirefoxSetupSheetModel::Dependencies()> chromiumSheet = {};
  };

  explicit CaptureSetupView(Dependencies deps, QWidget* parent = nullptr);
  ~CaptureSetupView() override;

  CaptureSetupController& controller() { return *controller_; }
  QLineEdit* nameField() const { return nameField_; }
  CaptureWorkspacePopUpButton* workspacePopUp() const { return popUp_; }
  CaptureModeSegmentedControl* modeControl() const { return modeControl_; }
  QPushButton* primaryButton() const { return primary_; }
  QPushButton* cancelButton() const { return cancel_; }
  QWidget* card() const { return card_; }
  FirefoxCaptureSetupSheet* sheet() const;
  QMessageBox* replaceAlert() const;
  std::vector<QString> noticeTexts() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void renderNotices();
  void renderSheet();
  void renderAlert();
  void focusNameFieldAfter(double seconds);

  Dependencies deps_;
  std::unique_ptr<CaptureSetupController> controller_;
  Subscription subscription_;
  QVBoxLayout* stack_;
  QWidget* card_;
  CaptureModeSegmentedControl* modeControl_;
  QLabel* fieldLabel_;
  QLineEdit* nameField_;
  CaptureWorkspacePopUpButton* popUp_;
  QLabel* explanation_;
  QWidget* notices_;
  QVBoxLayout* noticeLayout_;
  std::vector<std::string> noticeKey_;
  QPushButton* cancel_;
  QPushButton* primary_;
  QPushButton* done_;
  QPointer<FirefoxCaptureSetupSheet> sheet_;
  QPointer<QMessageBox> alert_;
  CaptureDestinationMode shownMode_ = CaptureDestinationMode::newWorkspace;
  std::optional<std::string> shownError_;
  bool rendering_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

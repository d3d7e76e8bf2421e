#pragma once
// The question of a launch across Desktops: which applications found on another Desktop to move.
// A tool window above the others, on every Desktop, that takes the keyboard when shown.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "spaces/space_conflict_sheet.h"

class QCheckBox;
class QPushButton;
class QScreen;

namespace lw {

class SpaceConflictDialog final : public QDialog {
 public:
  struct Options {
    // The screen of the launch card's window, when the card has one.
    std::function<QScreen*()> cardScreen;
    // Makes the window show on every Desktop (the desktops layer's sticky move).
    std::function<void(QWidget& window)> makeSticky;
  };

  SpaceConflictDialog(std::unique_ptr<SpaceConflictSheetModel> model, Options options, QWidget* parent = nullptr);
  ~SpaceConflictDialog() override;

  // Sizes and places the panel on its screen and shows it.
  void present();
  SpaceConflictSheetModel& model() { return *model_; }
  QPushButton* moveButton() const { return move_; }
  QPushButton* skipAllButton() const { return skipAll_; }
  QPushButton* cancelButton() const { return cancel_; }
  const std::vector<QCheckBox*>& rowBoxes() const { return rowBoxes_; }

  // Escape, the close button and "Cancel" all answer cancel; so does a launch that was cancelled
  // and takes its question back.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refreshMoveButton();
  void answered();

  std::unique_ptr<SpaceConflictSheetModel> model_;
  Options options_;
  QPushButton* cancel_ = nullptr;
  QPushButton* skipAll_ = nullptr;
  QPushButton* move_ = nullptr;
  std::vector<QCheckBox*> rowBoxes_;
};

// Asks through a new dialog each time; the dialog goes once it was answered.
class QtSpaceConflictPresenter final : public SpaceConflictPresenter {
 public:
  explicit QtSpaceConflictPresenter(SpaceConflictDialog::Options options) : options_(std::move(options)) {}
  void present(const std::string& profileName, const std::vector<SpaceConflict>& conflicts, int movingWithoutAsking,
               std::function<void(SpaceConflictDecision)> completion) override;
  void withdraw() override;
  SpaceConflictDialog* current() const { return current_; }

 private:
  SpaceConflictDialog::Options options_;
  QPointer<SpaceConflictDialog> current_;
};

}  // namespace lw

#pragma once
// Shown in place of the main window's content while the workspace files failed to load.

#include <QWidget>

namespace lw {

class ProfileLoadRecoveryViewModel;

class ProfileLoadRecoveryView : public QWidget {
  Q_OBJECT

 public:
  // The model outlives the view.
  explicit ProfileLoadRecoveryView(ProfileLoadRecoveryViewModel& model, QWidget* parent = nullptr);

 private:
  void showEmptyConfirmation();

  ProfileLoadRecoveryViewModel& model_;
};

}  // namespace lw

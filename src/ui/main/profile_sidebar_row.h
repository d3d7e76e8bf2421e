#pragma once
// One workspace in the sidebar: icon in its colour, name (medium when selected), summary line; in
// rename mode a borderless field in place of the name. Behaviour lives in ProfileSidebarRowModel.

#include <QWidget>

#include "ui/common/middle_elided_label.h"
#include "ui/main/profile_sidebar_row_model.h"

class QLabel;
class QLineEdit;

namespace lw {

struct BrowserProfile;
class ProfileIconView;
class WorkspaceSubtitleView;

class ProfileSidebarRow : public QWidget {
  Q_OBJECT

 public:
  ProfileSidebarRow(const BrowserProfile& profile, bool isSelected, ProfileSidebarRowModel::Bindings bindings,
                    Executor& mainExecutor, QWidget* parent = nullptr);

  ProfileSidebarRowModel& model() { return model_; }
  // The workspace as stored now: the row stays, and so do a rename in progress and its text.
  void setProfile(const BrowserProfile& profile, bool isSelected);
  QLabel* nameLabel() const { return name_; }
  // Shows the field (filled with the name, focused shortly after) or the name.
  void setRenaming(bool renaming);
  bool isRenaming() const;
  QLineEdit* renameField() const { return field_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProfileSidebarRowModel model_;
  ProfileIconView* icon_ = nullptr;
  MiddleElidedLabel* name_ = nullptr;
  QLineEdit* field_ = nullptr;
  WorkspaceSubtitleView* subtitle_ = nullptr;
};

}  // namespace lw

/*
 * Carries out the rename of a row without holding the renaming state itself: beginEditing loads
 * the text and schedules the focus, and commit and cancel both finish by asking the parent to end
 * it. Bindings left empty are skipped.
 */
#include "ui/main/profile_sidebar_row_model.h"

#include "base/executor.h"
#include "base/log.h"
#include "ui/common/text_rules.h"

namespace lw {

ProfileSidebarRowModel::ProfileSidebarRowModel(std::string profileName, Bindings bindings, Executor& mainExecutor)
    : profileName_(std::move(profileName)), bindings_(std::move(bindings)), main_(mainExecutor) {}

void ProfileSidebarRowModel::beginEditing() {
  editingName_ = profileName_;
  log::line("📝 TextField appeared for profile '" + profileName_ + "'");
  // The delayed task may outlive the model. alive_ is released with it, so the expired check must
  // come before any member is touched.
  std::weak_ptr<int> alive = alive_;
  main_.postAfter(Seconds(kFocusDelaySeconds), [this, alive] {
    if (alive.expired()) return;
    isFocused_ = true;
    if (onFocusRequested_) onFocusRequested_();
  });
}

void ProfileSidebarRowModel::commitRename() {
  log::line("⏎ Submit triggered for profile '" + profileName_ + "' with name '" + editingName_ + "'");
  // Blank means "keep the old name"; anything else is stored as typed, blanks included.
  if (!text::trimmed(editingName_, false).empty() && bindings_.onRename) bindings_.onRename(editingName_);
  // Runs after onRename, so the new name is handed over before rename mode ends.
  if (bindings_.endRenaming) bindings_.endRenaming();
}

void ProfileSidebarRowModel::cancelRename() {
  log::line("⎋ Escape pressed for profile '" + profileName_ + "'");
  if (bindings_.endRenaming) bindings_.endRenaming();
}

void ProfileSidebarRowModel::handleDoubleTap() {
  log::line("👆👆 Double-tap detected on row '" + profileName_ + "'");
  // Without an isRenaming binding the row counts as not renaming, and the double tap goes through.
  const bool renaming = bindings_.isRenaming && bindings_.isRenaming();
  if (!renaming && bindings_.onDoubleTap) bindings_.onDoubleTap();
}

}  // namespace lw

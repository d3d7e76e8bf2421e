#pragma once
// How the main window gets the detail pane of the selected workspace: the workspace editor, or the
// read-only summary where no editor is wired.

#include <QWidget>

#include "model/browser_profile.h"

namespace lw {

class WorkspaceDetailFactory {
 public:
  virtual ~WorkspaceDetailFactory() = default;
  // The pane for the workspace as the store holds it. The main window calls it again with the
  // stored workspace after every change.
  virtual QWidget* makeDetailView(const BrowserProfile& profile, QWidget* parent) = 0;
  // Hands a changed workspace to a pane this factory made; false when the pane must be made anew.
  virtual bool updateDetailView(QWidget* view, const BrowserProfile& profile) {
    (void)view;
    (void)profile;
    return false;
  }
};

// The workspace's icon, name and summary line; it changes nothing.
class WorkspaceSummaryDetailFactory final : public WorkspaceDetailFactory {
 public:
  QWidget* makeDetailView(const BrowserProfile& profile, QWidget* parent) override;
};

}  // namespace lw

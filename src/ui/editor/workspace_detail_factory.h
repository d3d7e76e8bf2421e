#pragma once
// How the main window gets the detail pane of the selected workspace. The workspace editor supplies
// the real one; until then the read-only summary stands in.

#include <QWidget>

#include "model/browser_profile.h"

namespace lw {

class WorkspaceDetailFactory {
 public:
  virtual ~WorkspaceDetailFactory() = default;
  // The pane for the workspace as the store holds it. The main window calls it again with the
  // stored workspace after every change.
  virtual QWidget* makeDetailView(const BrowserProfile& profile, QWidget* parent) = 0;
};

// The workspace's icon, name and summary line; it changes nothing.
class WorkspaceSummaryDetailFactory final : public WorkspaceDetailFactory {
 public:
  QWidget* makeDetailView(const BrowserProfile& profile, QWidget* parent) override;
};

}  // namespace lw

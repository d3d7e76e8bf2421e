#pragma once
// The detail pane when there is no workspace at all: capture the desktop, or start empty. It
// holds nothing; the main window gives both actions.

#include <QWidget>
#include <functional>

namespace lw {

class FirstWorkspaceEmptyState : public QWidget {
  Q_OBJECT

 public:
  FirstWorkspaceEmptyState(std::function<void()> onCaptureCurrentSetup, std::function<void()> onCreateManually,
                           QWidget* parent = nullptr);
};

}  // namespace lw

#pragma once
// The process-wide action that opens a window of a scene ("main"), installed by the main window's
// root view each time it comes on screen so that the main window can be reopened after it closed.

#include <functional>
#include <string>

namespace lw {

using OpenWindowAction = std::function<void(const std::string& sceneID)>;

// Replaces (and releases) the action installed before.
void setOpenMainWindowHandler(OpenWindowAction action);
// The installed action; empty before any root view came on screen.
const OpenWindowAction& openMainWindowHandler();

}  // namespace lw

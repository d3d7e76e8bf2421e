#pragma once
// What the tray menu shows, computed afresh at every opening: the workspaces in sidebar order with
// the selected one checked, or "No profiles yet", then the fixed items. Tray menus do not honour key
// equivalents, so the items carry none.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "model/arrangement.h"

namespace lw {

struct BrowserProfile;

// How a workspace's 16 × 16 icon is drawn: always a circle in its colour, with the icon text drawn
// as text when it is one emoji scalar, else the named symbol when the application has it.
struct WorkspaceMenuIcon {
  enum class Kind { emoji, symbol, circleOnly };
  Kind kind = Kind::circleOnly;
  std::string text;  // the emoji or the symbol name
  ProfileColor color = ProfileColor::blue;
  bool operator==(const WorkspaceMenuIcon&) const = default;
};

WorkspaceMenuIcon workspaceMenuIcon(const BrowserProfile& profile,
                                    const std::function<bool(const std::string& name)>& symbolExists);

struct StatusMenuItem {
  enum class Kind { header, workspace, placeholder, separator, action };
  enum class Action { none, activateWorkspace, captureSetup, settings, showApp, sendFeedback, quit };
  Kind kind = Kind::action;
  std::string title;
  Action action = Action::none;
  std::optional<Uuid> workspace;
  std::optional<WorkspaceMenuIcon> icon;
  std::string symbol;  // the fixed items' symbol
  bool checked = false;
  bool enabled = true;
};

// Workspaces in the order of the sidebar file (missing or unreadable: the store's order).
std::vector<BrowserProfile> orderProfilesBySidebarOrder(const std::vector<BrowserProfile>& profiles,
                                                        const std::filesystem::path& sidebarOrderFile);

struct StatusMenuInput {
  const std::vector<BrowserProfile>& profiles;
  std::filesystem::path sidebarOrderFile;
  std::optional<Uuid> selected;
  bool captureAvailable = false;  // the capture view exists in this build
  std::function<bool(const std::string& name)> symbolExists;
  bool feedbackAvailable = true;  // a feedback address is set; else "Send Feedback" is left out
};

std::vector<StatusMenuItem> buildStatusMenu(const StatusMenuInput& input);

}  // namespace lw

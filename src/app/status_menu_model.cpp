/*
 * Computes the tray menu as a flat list of plain items, with no widget involved, which the caller
 * translates one by one. buildStatusMenu() puts the profiles in sidebar order, attaches an icon
 * description to each and appends the fixed commands. Whether a symbol exists is asked through the
 * predicate in the input.
 */
#include "app/status_menu_model.h"

#include "model/browser_profile.h"
#include "store/workspace_sidebar_order_store.h"
#include "ui/common/single_emoji.h"

namespace lw {

WorkspaceMenuIcon workspaceMenuIcon(const BrowserProfile& profile,
                                    const std::function<bool(const std::string& name)>& symbolExists) {
  WorkspaceMenuIcon icon;
  icon.color = profile.profileColor;
  // The emoji test goes first. An empty or unknown name, or an unset predicate, leaves the default
  // circleOnly with no text.
  if (isSingleEmoji(profile.iconSymbol)) {
    icon.kind = WorkspaceMenuIcon::Kind::emoji;
    icon.text = profile.iconSymbol;
  } else if (!profile.iconSymbol.empty() && symbolExists && symbolExists(profile.iconSymbol)) {
    icon.kind = WorkspaceMenuIcon::Kind::symbol;
    icon.text = profile.iconSymbol;
  }
  return icon;
}

std::vector<BrowserProfile> orderProfilesBySidebarOrder(const std::vector<BrowserProfile>& profiles,
                                                        const std::filesystem::path& sidebarOrderFile) {
  // The file is loaded on each call, so a new order shows at the next build.
  return WorkspaceSidebarOrderStore::load(sidebarOrderFile).orderProfilesBySidebarOrder(profiles);
}

std::vector<StatusMenuItem> buildStatusMenu(const StatusMenuInput& input) {
  using Kind = StatusMenuItem::Kind;
  using Action = StatusMenuItem::Action;
  std::vector<StatusMenuItem> items;
  // Items are filled by position (kind, title, action, workspace), so the order of the struct's
  // fields matters. Two workspaces with feedback available give 10 items, none gives 9 with the
  // placeholder.
  items.push_back({Kind::header, "Workspaces"});
  const auto ordered = orderProfilesBySidebarOrder(input.profiles, input.sidebarOrderFile);
  for (const auto& profile : ordered) {
    StatusMenuItem item{Kind::workspace, profile.name, Action::activateWorkspace, profile.id};
    item.icon = workspaceMenuIcon(profile, input.symbolExists);
    // With no selection no workspace is checked.
    item.checked = input.selected && *input.selected == profile.id;
    items.push_back(std::move(item));
  }
  if (ordered.empty()) {
    StatusMenuItem none{Kind::placeholder, "No workspaces yet"};
    none.enabled = false;
    items.push_back(std::move(none));
  }
  items.push_back({Kind::separator});
  StatusMenuItem capture{Kind::action, "Capture current setup\u2026", Action::captureSetup};
  capture.symbol = "camera";
  // Until the capture view exists the item cannot open anything.
  capture.enabled = input.captureAvailable;
  items.push_back(std::move(capture));
  StatusMenuItem settings{Kind::action, "Settings\u2026", Action::settings};
  settings.symbol = "gearshape";
  items.push_back(std::move(settings));
  StatusMenuItem show{Kind::action, "Show App", Action::showApp};
  show.symbol = "macwindow";
  items.push_back(std::move(show));
  if (input.feedbackAvailable) {
    StatusMenuItem feedback{Kind::action, "Send Feedback", Action::sendFeedback};
    feedback.symbol = "envelope";
    items.push_back(std::move(feedback));
  }
  items.push_back({Kind::separator});
  StatusMenuItem quit{Kind::action, "Quit Larchwise", Action::quit};
  quit.symbol = "power";
  items.push_back(std::move(quit));
  return items;
}

}  // namespace lw

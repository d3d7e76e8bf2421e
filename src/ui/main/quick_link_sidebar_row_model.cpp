#include "ui/main/quick_link_sidebar_row_model.h"

#include "base/executor.h"
#include "integrations/deeplink_launcher.h"

namespace lw {

QuickLinkSidebarRowModel::QuickLinkSidebarRowModel(QuickLink link, std::vector<ApplicationInfo> profileApplications,
                                                   Dependencies deps)
    : link_(std::move(link)), apps_(std::move(profileApplications)), deps_(std::move(deps)) {}

std::string_view QuickLinkSidebarRowModel::categoryLabel(QuickLinkCategory category) {
  return json::enumText(category);
}

std::string QuickLinkSidebarRowModel::alertMessage() const { return fireError_.value_or(kUnknownError); }

void QuickLinkSidebarRowModel::fire() {
  if (deps_.minimizeMainWindow) deps_.minimizeMainWindow();
  std::weak_ptr<int> alive = alive_;
  Executor& main = deps_.mainExecutor;
  deps_.launcher.fire(link_, apps_, DeeplinkTrigger::click, [this, alive, &main](std::optional<std::string> error) {
    if (!error) return;
    // Handled on a turn of its own; a row that is gone by then does nothing.
    main.post([this, alive, text = std::move(*error)]() mutable {
      if (!alive.expired()) failed(std::move(text));
    });
  });
}

void QuickLinkSidebarRowModel::failed(std::string error) {
  // The window was minimised by the click: the alert must not land in a window nobody sees.
  if (deps_.restoreMainWindow) deps_.restoreMainWindow();
  fireError_ = std::move(error);
  showingFireError_ = true;
  if (deps_.presentAlert) deps_.presentAlert();
}

}  // namespace lw

#include "app/app_seams.h"

#include "base/log.h"
#include "model/browser_profile.h"

namespace lw {

namespace {
constexpr const char* kWarning = "\u26A0\uFE0F";
}

bool UnavailableLauncherIndexExporter::exportIndex(const std::vector<BrowserProfile>&, bool) {
  log::event(kWarning, "App", "launcher index export is not available in this build; nothing written");
  return false;
}

void UnavailableLauncherIndexExporter::startObserving() {
  log::event(kWarning, "App", "launcher index export is not available in this build");
}

DeeplinkFiring UnavailableDeeplinkLauncher::fire(const QuickLink&, const std::vector<ApplicationInfo>&, DeeplinkTrigger,
                                                 Completion completion) {
  log::event(kWarning, "App", kUnavailable);
  if (completion) completion(std::string(kUnavailable));
  return {};
}

}  // namespace lw

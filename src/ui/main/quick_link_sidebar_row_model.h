#pragma once
// One quick link of the sidebar: what the row shows, and its click: minimise the main window, fire
// the link through the deep-link launcher, and on failure bring the window back and raise an alert
// with the reason. Qt-free. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/application_info.h"
#include "model/quick_link.h"

namespace lw {

class DeeplinkLauncher;
class Executor;

class QuickLinkSidebarRowModel {
 public:
  struct Dependencies {
    DeeplinkLauncher& launcher;
    Executor& mainExecutor;
    std::function<void()> minimizeMainWindow;
    std::function<void()> restoreMainWindow;
    // The failure alert should be (re)presented with the current texts.
    std::function<void()> presentAlert;
  };

  static constexpr const char* kUnknownError = "Unknown error";
  static constexpr const char* kPinSymbol = "pin.fill";

  QuickLinkSidebarRowModel(QuickLink link, std::vector<ApplicationInfo> profileApplications, Dependencies deps);

  const QuickLink& quickLink() const { return link_; }
  const std::vector<ApplicationInfo>& profileApplications() const { return apps_; }
  static std::string_view categoryLabel(QuickLinkCategory category);
  std::string iconName() const { return link_.iconName(); }
  bool showsPin() const { return link_.isPinned; }

  // The text of the last failure; kept until the next failure replaces it.
  const std::optional<std::string>& fireError() const { return fireError_; }
  bool showingFireError() const { return showingFireError_; }
  // The reason, else "Unknown error".
  std::string alertMessage() const;
  // The alert's "OK".
  void closeAlert() { showingFireError_ = false; }

  // The click. Each click fires once; nothing waits for an earlier one.
  void fire();

 private:
  void failed(std::string error);

  QuickLink link_;
  std::vector<ApplicationInfo> apps_;
  Dependencies deps_;
  std::optional<std::string> fireError_;
  bool showingFireError_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

#pragma once
// Presents the sheet that builds a deeplink from the application presets or a custom URL.

#include <functional>
#include <vector>

#include "model/application_info.h"
#include "model/quick_link.h"

class QWidget;

namespace lw {

class DeeplinkPickerPresenter {
 public:
  struct Args {
    std::vector<ApplicationInfo> profileApps;
    std::function<void(const QuickLink&)> onSave;
    std::function<void(const ApplicationInfo&)> onAddApp;
    std::function<void()> onClosed;  // once the sheet is gone, whatever it did
  };
  static void present(Args args, QWidget* parent);
};

}  // namespace lw

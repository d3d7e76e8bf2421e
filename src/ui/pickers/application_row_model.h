#pragma once
// The rules of one application's row in the applications section: the switch, the arrangement,
// monitor and Desktop picks, option removal, and the texts that name the application (always by
// its name, never its path). Qt-free; main thread.

#include <functional>
#include <optional>
#include <string>

#include "model/application_info.h"
#include "ui/editor/binding.h"

namespace lw {

class AnalyticsService;
class MonitorLabels;

class ApplicationRowModel {
 public:
  struct Dependencies {
    Binding<ApplicationInfo> app;
    std::function<void()> onDelete;  // after the confirmation
    const MonitorLabels& labels;
    AnalyticsService& analytics;
  };

  explicit ApplicationRowModel(Dependencies deps);

  ApplicationInfo app() const { return deps_.app(); }

  static std::string enableLabel(const ApplicationInfo& app);
  static std::string switchHelp(const ApplicationInfo& app);
  static std::string addOptionHelp(const ApplicationInfo& app);
  static std::string removeHelp(const ApplicationInfo& app);
  static std::string deleteMessage(const ApplicationInfo& app);

  void setEnabled(bool enabled);
  void arrangementSelected(WindowArrangement arrangement);
  // A monitor the user picked; a Desktop that does not exist there becomes the one it shows now.
  void monitorSelected(const std::string& label);
  void spaceSelected(std::optional<int> desktop);
  void deleteOption(const Uuid& optionId);
  void confirmDelete();

  bool showingAddOption() const { return showingAddOption_; }
  void setShowingAddOption(bool shown) { showingAddOption_ = shown; }

 private:
  template <class Edit>
  void edit(Edit&& change);

  Dependencies deps_;
  bool showingAddOption_ = false;
};

}  // namespace lw

/*
 * Turns the user's actions on one application into writes to its binding, and builds the texts
 * that name it. The setters go through edit(), which reads the current application, changes that
 * copy and writes it back whole, so no copy is kept between calls. Monitor and Desktop picks also
 * set flags that mark them as the user's own choice, and a Desktop pick is reported to analytics
 * after the write.
 */
#include "ui/pickers/application_row_model.h"

#include <cstdint>

#include "spaces/monitor_labels.h"
#include "store/store_services.h"
#include "telemetry/analytics_event.h"
#include "ui/editor/picker_models.h"

namespace lw {

ApplicationRowModel::ApplicationRowModel(Dependencies deps) : deps_(std::move(deps)) {}

std::string ApplicationRowModel::enableLabel(const ApplicationInfo& app) { return "Enable " + app.name; }

// Names what a click would do, so an enabled application called Notes gives "Disable Notes", while
// enableLabel() stays "Enable Notes" in either state.
std::string ApplicationRowModel::switchHelp(const ApplicationInfo& app) {
  return (app.isEnabled ? "Disable " : "Enable ") + app.name;
}

std::string ApplicationRowModel::addOptionHelp(const ApplicationInfo& app) {
  return "Add a launch option to " + app.name;
}

std::string ApplicationRowModel::removeHelp(const ApplicationInfo& app) { return "Remove " + app.name; }

std::string ApplicationRowModel::deleteMessage(const ApplicationInfo& app) {
  return "Are you sure you want to delete \"" + app.name + "\" from this workspace? This action cannot be undone.";
}

template <class Edit>
void ApplicationRowModel::edit(Edit&& change) {
  ApplicationInfo app = deps_.app();
  change(app);
  deps_.app.set(app);
}

void ApplicationRowModel::setEnabled(bool enabled) {
  edit([&](ApplicationInfo& app) { app.isEnabled = enabled; });
}

void ApplicationRowModel::arrangementSelected(WindowArrangement arrangement) {
  edit([&](ApplicationInfo& app) { app.windowArrangement = arrangement; });
}

void ApplicationRowModel::monitorSelected(const std::string& label) {
  edit([&](ApplicationInfo& app) {
    app.preferredMonitor = label;
    app.monitorWasUserAssigned = true;
    // Leaves just the lambda: edit() still writes the new monitor back.
    if (!app.preferredDesktop) return;
    // An empty result clears the Desktop instead of keeping one that does not fit.
    const auto repaired = desktopAfterMonitorChange(deps_.labels, label, static_cast<int>(*app.preferredDesktop));
    app.preferredDesktop = repaired ? std::optional<std::int64_t>(*repaired) : std::nullopt;
  });
}

void ApplicationRowModel::spaceSelected(std::optional<int> desktop) {
  edit([&](ApplicationInfo& app) {
    app.preferredDesktop = desktop ? std::optional<std::int64_t>(*desktop) : std::nullopt;
    app.desktopWasUserAssigned = true;
  });
  // A cleared choice is sent as ordinal 0 with cleared true; Desktop 3 is sent as 3 with cleared
  // false.
  deps_.analytics.track(std::string(rawValue(AnalyticsEvent::spacePickerUsed)),
                        {{"space_ordinal", std::int64_t{desktop.value_or(0)}}, {"cleared", !desktop.has_value()}});
}

void ApplicationRowModel::deleteOption(const Uuid& optionId) {
  edit([&](ApplicationInfo& app) {
    // An unknown id removes nothing, though the unchanged list is still written back.
    std::erase_if(app.customOptions, [&](const AppOption& option) { return option.id == optionId; });
  });
}

void ApplicationRowModel::confirmDelete() {
  if (deps_.onDelete) deps_.onDelete();
}

}  // namespace lw

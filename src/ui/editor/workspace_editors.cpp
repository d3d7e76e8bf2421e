/*
 * Wires the detectors, browser lookup, dialogs and default-application finder into one editor
 * factory, then forwards both factory calls to it. The helpers live in Parts beside the factory,
 * so they last as long as this object does.
 */
#include "ui/editor/workspace_editors.h"

#include "base/files.h"
#include "capture/browser_profile_detector.h"
#include "launch/simple_profile_detector.h"
#include "model/browser_type.h"
#include "ui/common/dialogs.h"
#include "ui/editor/profile_detail_view.h"
#include "ui/pickers/default_application_finder.h"

namespace lw {

struct WorkspaceEditors::Parts {
  explicit Parts(Dependencies& d)
      : detector(d.settings, d.dirs, d.processes),
        lister(detector),
        browsers(BrowserLocator::Places::fromEnvironment(), d.clock),
        defaults({d.urlOpener, d.worker, d.main, d.appIndex}),
        factory(WorkspaceEditorServices{
            d.store,
            d.launcher,
            d.main,
            &d.notifications,
            lister,
            [this] { return detector.loadFirefoxProfiles(); },
            [this](BrowserType type) { return browsers.isInstalled(type); },
            dialogs,
            d.hotkeyHooks,
            d.monitors,
            d.monitorLabels,
            d.spaceCounts,
            d.openSingleURL,
            d.deeplinks,
            d.analytics,
            [this](const std::string& item, std::function<void(std::optional<OpeningApplication>)> done) {
              defaults.find(item, std::move(done));
            },
            {d.dirs.home, d.environment}}) {}

  // The order of these members matters, because they are built from top to bottom. The lister
  // takes the detector, and the factory takes the lister and the dialogs and reaches the others
  // through `this`. Being last, the factory is also destroyed first, while its helpers still
  // exist.
  BrowserProfileDetector detector;
  DetectorProfileLister lister;
  BrowserLocator browsers;
  QtDialogs dialogs;
  DefaultApplicationFinder defaults;
  ProfileEditorDetailFactory factory;
};

WorkspaceEditors::WorkspaceEditors(Dependencies deps) : p_(std::make_unique<Parts>(deps)) {}

// Defined here because the unique_ptr needs the complete Parts to delete it.
WorkspaceEditors::~WorkspaceEditors() = default;

QWidget* WorkspaceEditors::makeDetailView(const BrowserProfile& profile, QWidget* parent) {
  return p_->factory.makeDetailView(profile, parent);
}

bool WorkspaceEditors::updateDetailView(QWidget* view, const BrowserProfile& profile) {
  return p_->factory.updateDetailView(view, profile);
}

}  // namespace lw

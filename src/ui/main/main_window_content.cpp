/*
 * Picks and builds the widget that fills the main window, wiring it to the services the caller
 * passes in. The load status is read once per call, so a widget already built does not switch
 * between recovery and normal content by itself; the caller replaces it by calling again.
 */
#include "ui/main/main_window_content.h"

#include <QVBoxLayout>
#include <QWidget>

#include "store/profile_manager.h"
#include "ui/editor/workspace_detail_factory.h"
#include "ui/main/content_view.h"
#include "ui/main/profile_load_recovery_view.h"
#include "ui/main/profile_load_recovery_view_model.h"

namespace lw {

namespace {

// Keeps the recovery screen's model alive as long as its view.
class RecoveryHost final : public QWidget {
 public:
  // The initialiser list creates the model before the body runs, because the view takes a
  // reference to it on construction.
  explicit RecoveryHost(const MainWindowServices& services)
      : model_(std::make_unique<ProfileLoadRecoveryViewModel>(
            ProfileLoadRecoveryViewModel::forStore(services.store, services.fileManager, services.quit))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProfileLoadRecoveryView(*model_, this));
  }

 private:
  std::unique_ptr<ProfileLoadRecoveryViewModel> model_;
};

}  // namespace

std::unique_ptr<QWidget> makeContentView(const MainWindowServices& services) {
  // Read-only summaries where no editor is wired; it holds no state.
  static WorkspaceSummaryDetailFactory summaries;
  // The inner braces fill their fields by position. The capture and preferences callbacks have the
  // same type, so swapping them would still compile and exchange the two commands.
  return std::make_unique<ContentView>(ContentView::Dependencies{
      {services.store, services.settings, services.main, services.launcher, services.whatsNew, services.requestCapture,
       services.showPreferences, services.openWindow, services.asksAboutUsageData},
      services.editors ? *services.editors : summaries,
      services.deeplinks,
      services.makeWhatsNewSheet});
}

std::unique_ptr<QWidget> makeMainWindowContent(const MainWindowServices& services) {
  if (services.store.lastLoadStatus().isFailed()) return std::make_unique<RecoveryHost>(services);
  return makeContentView(services);
}

}  // namespace lw

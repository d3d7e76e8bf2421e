#pragma once
// Puts the first window of a just-launched application or browser into its workspace arrangement:
// arrangement → action → calculation on the window's current screen → gaps → set frame → verify.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/geometry.h"
#include "geometry/screen_detection.h"
#include "geometry/window_action.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/process_id.h"

namespace lw {

class AccessibilityElement;
class Defaults;
class Executor;
class WindowCalculation;
class WindowCalculationFactory;
struct AccessibilityContext;
struct ApplicationInfo;
class BrowserGroup;
struct WindowCalculationResult;
enum class WindowArrangement;
namespace platform {
class DisplaySource;
}

// Pads a calculated rect (screen coordinates) by the gap setting; shared edges get half a gap,
// so two neighbours end up one gap apart.
struct GapCalculation {
  static Rect applyGaps(const Rect& rect, WindowAction action, std::optional<SubWindowAction> subAction,
                        const Defaults& defaults);
};

// The only conversion from a workspace arrangement to a tiling action; none has no action.
std::optional<WindowAction> windowAction(WindowArrangement arrangement);

// An inert stand-in for the tiling engine's integration; it only says so.
struct TilvaneIntegrationManager {
  TilvaneIntegrationManager();
  void handleTilvaneAction();
};

class BrowserWindowManager {
 public:
  using AppIdentityResolver = std::function<std::optional<std::string>(const std::string& path)>;
  // The window a launch opened for the application: none when the launch started nothing for it
  // (the application's first window is arranged then), 0 while that window has not appeared.
  using LaunchedWindowChooser = std::function<std::optional<std::uint32_t>(const std::string& appIdentity)>;

  BrowserWindowManager(const AccessibilityContext& accessibility, platform::DisplaySource& displays,
                       const Defaults& defaults, const WindowCalculationFactory& calculations, Executor& main,
                       Executor& placement, Clock& clock, AppIdentityResolver resolver = apps::appIdentityAtPath);
  virtual ~BrowserWindowManager();

  // Arranges the application's first window `delay` later on the main executor; reports to the log only.
  virtual void scheduleArrangement(const ApplicationInfo& app, Seconds delay);
  // The traced placement; main thread. It never waits there: the move runs on the placement queue
  // and the settling frame is re-read in steps posted on the main executor.
  virtual void arrangeWindow(const std::string& appIdentity, WindowArrangement arrangement,
                             const std::string& preferredMonitor);
  // One attempt: true only when the window was found, moved and verified. Placement queue only:
  // it waits for the window manager. `chooser` names the window a launch opened (none: any).
  bool attemptArrangement(const std::string& appIdentity, WindowArrangement arrangement,
                          std::optional<pid_t> processIdentifier, const LaunchedWindowChooser& chooser = {});
  bool arrangeBrowserWindow(const BrowserGroup& group, std::optional<pid_t> processIdentifier);
  // Up to `attempts` attempts, one second apart on the clock, on the window `chooser` names.
  bool applyArrangementWithRetries(const ApplicationInfo& app, int attempts, const LaunchedWindowChooser& chooser = {});
  // The frame (window coordinates) the window should get; main thread.
  std::optional<Rect> calculateTargetFrame(std::uint32_t windowId, WindowAction action,
                                           const WindowCalculation& calculation, const Rect& windowFrame);
  // The screen a preferred-monitor label names, else the main screen (else the first); only logged.
  std::optional<Screen> resolveTargetScreen(const std::string& preferredMonitor, const ScreenContext& context) const;

 private:
  ScreenContext screens() const;
  // The window to arrange for the application: the one its launch opened, else its first window
  // (standard ones only when `standardOnly`); null when there is none yet.
  AccessibilityElementPtr windowToArrange(const std::string& appIdentity, bool standardOnly,
                                          const LaunchedWindowChooser& chooser) const;
  std::optional<WindowCalculationResult> calculate(std::uint32_t windowId, WindowAction action,
                                                   const WindowCalculation& calculation, const Rect& windowFrame,
                                                   const ScreenContext& context) const;
  // The main-thread form: re-reads the frame in steps posted on the clock, then reports.
  void settleThenReport(std::shared_ptr<AccessibilityElement> window, Rect before, Rect target, int polls);

  const AccessibilityContext& accessibility_;
  platform::DisplaySource& displays_;
  const Defaults& defaults_;
  const WindowCalculationFactory& calculations_;
  Executor& main_;
  Executor& placement_;
  Clock& clock_;
  AppIdentityResolver resolver_;
  TilvaneIntegrationManager integration_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

#pragma once
// Runs one window action: calculation, gaps, the mover chain, the move, and the per-window history
// that lets a repeat cycle through sizes and `restore` put the window back. Main thread only.
//
// Chains: a resizable window goes through Standard then BestEffort; a window whose size cannot
// change through CenteringFixedSized then BestEffort, so it is centred in its target and kept on
// the screen.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "geometry/execution.h"
#include "geometry/screen_detection.h"
#include "geometry/window_calculation.h"
#include "tiling-extras/window_mover.h"

namespace lw {

struct AccessibilityContext;
class EngineLog;

class WindowManager {
 public:
  struct ResultParameters {
    std::uint32_t windowId = 0;
    WindowAction action = WindowAction::leftHalf;
    std::shared_ptr<AccessibilityElement> windowElement;
    WindowCalculationResult calcResult;  // its rect already gap-adjusted (screen coordinates)
    UsableScreens usableScreens;
    Rect visibleFrameOfScreen;  // screen coordinates
    ExecutionSource source = ExecutionSource::keyboardShortcut;
    bool isFixedSize = false;
    ScreenContext screens;  // the screen read the result was computed on
  };

  using MoverChain = std::vector<std::shared_ptr<const WindowMover>>;

  // The context's displays layer is required; without it no screen is found and every action beeps.
  WindowManager(const AccessibilityContext& context, const WindowCalculationFactory& calculations,
                WindowHistory& history, const EngineLog& log);
  WindowManager(const AccessibilityContext& context, const WindowCalculationFactory& calculations,
                WindowHistory& history, const EngineLog& log, MoverChain standard, MoverChain fixedSize);

  // Refusals beep and change nothing.
  void execute(const ExecutionParameters& params);
  // Runs the chain, sets the frame and answers the frame read back (window coordinates).
  Rect apply(const ResultParameters& params);
  void recordExecution(const ResultParameters& params, const Rect& resultingFrame);

 private:
  bool isFixedSize(const AccessibilityElement& window, WindowAction action) const;
  int nextCount(std::uint32_t windowId, WindowAction resulting) const;

  const AccessibilityContext& context_;
  const WindowCalculationFactory& calculations_;
  WindowHistory& history_;
  const EngineLog& log_;
  ScreenDetection screenDetection_;
  MoverChain standardWindowMoverChain_;
  MoverChain fixedSizeWindowMoverChain_;
};

}  // namespace lw

#pragma once
// Every wait and bound of a launch in one place. The bounds that must hold one another are derived
// from each other here and checked when this compiles: an item's verdict never comes before the
// longest placement its start may still be running.

#include "base/clock.h"

namespace lw::launch_timings {

// ---- the entry ----
// A second press of the same workspace within this is a repeat: only its auto-run links fire.
inline constexpr Seconds repeatPressWindow{5.0};
// A restore slot older than this was never given back: the next launch takes it over.
inline constexpr Seconds slotTakeOverAge{90.0};
// Windows restored from minimised settle before they are read.
inline constexpr Seconds afterUnminimize{0.15};
// Quitting applications let go of their windows.
inline constexpr Seconds afterQuit{0.2};

// ---- waiting for windows ----
// Without arrival events a wait looks again at this pace.
inline constexpr Seconds lookAgain{0.3};
// The first window of an application arrives within its plan's delay plus this.
inline constexpr Seconds windowArrivalBound{3.0};
// What an application's plan once waited before its window was looked for; now only the start of
// its wait's bound.
inline constexpr Seconds placementDelay{0.5};
inline constexpr Seconds desktopMoveDelay{0.8};
// A browser group is placed at the first arrival after its start, or at this bound.
inline constexpr Seconds browserPlacementBound{0.4};
// The same for a group opened on its own Desktop during a restore across Desktops.
inline constexpr Seconds browserOnDesktopBound{0.6};
// The longest pause between two attempts at a browser's placement; an arrival ends it early.
inline constexpr Seconds browserRetryPause{0.3};
inline constexpr int browserPlacementAttempts = 3;
// A saved frame's window is waited for this long per attempt it is given.
inline constexpr Seconds frameReadPause{1.0};
inline constexpr int frameReadAttempts = 4;
// A launched Firefox shows its first window within this.
inline constexpr Seconds firefoxWindowLimit{8.0};
// A visited Desktop waits this long for every application it opened to show a window.
inline constexpr Seconds desktopWindowsBound{4.0};
// What a Desktop with nothing it could recognise waits instead.
inline constexpr Seconds desktopNothingToWaitFor{1.0};

// ---- placement retries ----
// An application's monitor placement: `monitorAttempts` tries, the a-th retried 0.5 + 0.3·a s later.
inline constexpr int monitorAttempts = 6;
constexpr Seconds monitorRetryDelay(int attempt) { return Seconds((5.0 + 3.0 * attempt) / 10.0); }
constexpr Seconds monitorRetrySpan() {
  Seconds total{0};
  for (int a = 0; a < monitorAttempts - 1; ++a) total += monitorRetryDelay(a);
  return total;
}
// An arrangement after the move it follows: a little later when a move came first.
inline constexpr Seconds arrangeAfterMove{0.3};
inline constexpr Seconds arrangeAlone{0.2};
inline constexpr Seconds arrangementRetryPause{1.0};
inline constexpr int arrangementAttempts = 4;

// ---- verdicts ----
// The longest an item waits for its verdict: every placement its start may begin ends before it.
inline constexpr Seconds windowWait{10.0};
static_assert(windowWait > desktopMoveDelay + windowArrivalBound + monitorRetrySpan(),
              "an application's verdict would come before its last monitor placement");
static_assert(windowWait > browserPlacementBound + browserRetryPause * (browserPlacementAttempts - 1),
              "a browser's verdict would come before its last placement attempt");
static_assert(windowWait > frameReadPause * (frameReadAttempts - 1) + windowArrivalBound + placementDelay,
              "a framed application's verdict would come before its last read");

// ---- a restore across Desktops ----
inline constexpr Seconds settleAfterReturn{0.2};
inline constexpr Seconds afterPrimaryBrowsers{0.4};
static_assert(desktopWindowsBound < windowWait, "a Desktop's wait outlasts the verdicts it waits for");

// ---- starting things ----
// Links of an application open this long after it started.
inline constexpr Seconds deeplinkDelay{1.0};
// Further windows of a browser: the first after this, each next one `extraWindowStep` later.
inline constexpr Seconds firstExtraWindow{0.8};
inline constexpr Seconds extraWindowStep{0.25};
// A running Firefox answers a URL request within this.
inline constexpr Seconds firefoxDeliveryLimit{10.0};

}  // namespace lw::launch_timings

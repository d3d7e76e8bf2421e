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
// A quit application gets this long to go, looked at this often, before the launch starts it again.
inline constexpr Seconds quitWait{5.0};
inline constexpr Seconds quitPoll{0.1};
static_assert(quitPoll < quitWait, "a quit application would be looked at once at most");
// A credential's setup command that runs longer is stopped: it must never hold up the launch.
inline constexpr Seconds setupCommandLimit{30.0};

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
static_assert(desktopNothingToWaitFor < desktopWindowsBound, "a Desktop with nothing to wait for waits the longest");
// A running application's plan reads its windows again this long after un-minimising them or
// finding none, twice at most.
inline constexpr Seconds planRereadPause{0.25};
inline constexpr int planRereads = 2;
static_assert(planRereadPause * planRereads < desktopWindowsBound,
              "a Desktop's plan would outlast the wait for the windows it starts");
// A launched browser's first window is looked for at this pace, within `firefoxWindowLimit`.
inline constexpr Seconds browserWindowPoll{0.1};
static_assert(browserWindowPoll < firefoxWindowLimit, "a browser's window would be looked for once at most");
// A folder's file manager window: looked for at this pace up to its bound, left this long to settle
// once open, and its frame read back at the verify pace up to the verify bound.
inline constexpr Seconds folderWindowPoll{0.25};
inline constexpr Seconds folderWindowWait{3.0};
inline constexpr Seconds folderSettleAfterOpen{0.8};
inline constexpr Seconds folderVerifyPoll{0.05};
inline constexpr Seconds folderVerifyWait{0.5};
static_assert(folderWindowPoll < folderWindowWait && folderVerifyPoll < folderVerifyWait,
              "a folder's window would be looked at once at most");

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
// A browser group's start is handed on this long after its process was started.
inline constexpr Seconds afterBrowserStart{0.1};
// Links of an application open this long after it started.
inline constexpr Seconds deeplinkDelay{1.0};
// Further windows of a browser: the first after this, each next one `extraWindowStep` later.
inline constexpr Seconds firstExtraWindow{0.8};
inline constexpr Seconds extraWindowStep{0.25};
// A running Firefox answers a URL request within this.
inline constexpr Seconds firefoxDeliveryLimit{10.0};
// A browser's companion hands over its open tabs within this (links already open are not opened again).
inline constexpr Seconds openTabsLimit{4.0};
static_assert(openTabsLimit < firefoxDeliveryLimit, "reading the open tabs would outlast handing the links over");
// A single URL goes to the workspace's browsers this long after they are up.
inline constexpr Seconds urlHandOverDelay{0.5};

// ---- the restore slot ----
// A launch still at work never loses its slot: its longest preparation (quitting, then a setup
// command) and its longest verdict wait end before the slot counts as never given back.
static_assert(slotTakeOverAge > quitWait + setupCommandLimit + windowWait,
              "a launch still preparing or waiting for its verdicts would lose its slot");

}  // namespace lw::launch_timings

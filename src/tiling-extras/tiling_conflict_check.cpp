/*
 * Compares the platform's tiling switches with the engine's own drag-to-snap setting and settles a
 * clash between them. checkMacOSTilingConflict reads the switches through prefs_, then either asks
 * the user which side to turn off or quietly turns off only the platform's top-edge tiling. The
 * internalTilingNotified setting is the memory between runs: it limits first-time-only checks to
 * one question and the top-edge notice to one showing.
 */
#include "tiling-extras/tiling_conflict_check.h"

#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "geometry/defaults.h"
#include "tiling-extras/engine_notifications.h"
#include "tiling-extras/snap_areas.h"

namespace lw {

namespace {
constexpr PlatformVersion kEdgeTiling{15, 0};
constexpr PlatformVersion kTopTiling{15, 1};
}  // namespace

TilingConflictCheck::TilingConflictCheck(PlatformTilingPrefs& prefs, Defaults& defaults, NotificationCenter& center,
                                         const SnapAreaModel& snapAreas, std::function<ScreenContext()> screens,
                                         Dialogs dialogs)
    : prefs_(prefs),
      defaults_(defaults),
      center_(center),
      snapAreas_(snapAreas),
      screens_(std::move(screens)),
      dialogs_(std::move(dialogs)) {}

bool TilingConflictCheck::isMacOSTilingEnabled(const std::string& key) const {
  auto version = prefs_.version();
  if (!version || *version < kEdgeTiling) return false;
  // Outer none means the switch could not be read and counts as off, while a stored but unset
  // switch counts as on.
  auto stored = prefs_.value(key);
  if (!stored) return false;
  return stored->value_or(true);  // the platform's tiling is on unless switched off
}

void TilingConflictCheck::disableMacOSTiling() {
  for (const char* key : {kEdgeDrag, kOptionAccelerator, kTopEdgeDrag}) prefs_.setValue(key, false);
}

void TilingConflictCheck::showMacOSTilingConflictAlert() {
  // Without an askConflict callback the answer is dismiss, so neither side is changed.
  switch (dialogs_.askConflict ? dialogs_.askConflict() : Choice::dismiss) {
    case Choice::disableInPlatform:
      disableMacOSTiling();
      if (dialogs_.tell) dialogs_.tell(Notice::platformTilingDisabled);
      break;
    case Choice::disableInEngine:
      // Stored before the post, so an observer that reads the setting back finds it already off.
      defaults_.windowSnapping.setEnabled(false);
      center_.post(engine_notification::windowSnapping, json::Json(false));
      if (dialogs_.tell) dialogs_.tell(Notice::engineTilingDisabled);
      break;
    case Choice::dismiss:
      break;
  }
}

void TilingConflictCheck::disableMacOSTopTiling() {
  // The write happens on each call; only the notice below depends on the flag.
  prefs_.setValue(kTopEdgeDrag, false);
  if (defaults_.internalTilingNotified.enabled()) return;
  if (dialogs_.tell) dialogs_.tell(Notice::platformTopTilingDisabled);
}

void TilingConflictCheck::checkMacOSTilingConflict(bool firstTimeOnly) {
  auto version = prefs_.version();
  if (!version) {
    log::event("🧲", "SNAP", "No window manager tiling preferences to check on this platform");
    return;
  }
  if (*version < kEdgeTiling || defaults_.windowSnapping.enabled() == false) return;
  bool conflict = isMacOSTilingEnabled(kEdgeDrag) || isMacOSTilingEnabled(kOptionAccelerator);
  // A conflict the user was already asked about does not end the check: with firstTimeOnly and the
  // flag set, control still reaches the top-edge branch.
  if (conflict && (!firstTimeOnly || !defaults_.internalTilingNotified.enabled())) {
    showMacOSTilingConflictAlert();
  } else if (*version >= kTopTiling && isMacOSTilingEnabled(kTopEdgeDrag) &&
             snapAreas_.isTopConfigured(screens_ ? screens_() : ScreenContext{})) {
    disableMacOSTopTiling();
  }
  // Set even when no conflict was found, and last, because disableMacOSTopTiling reads it to
  // decide on its notice.
  defaults_.internalTilingNotified.setEnabled(true);
}

}  // namespace lw

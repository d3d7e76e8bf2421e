#pragma once
// A recording hotkey backend for tests: registrations succeed unless scripted otherwise, and a
// test presses a registered hotkey to dispatch it at once.

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/hotkeys/hotkey_backend.h"

namespace lw {

class FakeHotkeyBackend final : public HotkeyBackend {
 public:
  struct Grab {
    Keysym keysym = 0;
    std::uint32_t modifiers = 0;
    bool operator==(const Grab&) const = default;
  };

  HotkeyRegistration registerHotkey(Keysym keysym, std::uint32_t modifiers, HotkeyId id) override {
    attempts.push_back({id, {keysym, modifiers}});
    if (unavailable) return HotkeyRegistration::unavailable;
    Grab grab{keysym, modifiers};
    if (takenElsewhere.contains({keysym, modifiers})) return HotkeyRegistration::alreadyTaken;
    for (const auto& [held, g] : grabs)
      if (g == grab) return HotkeyRegistration::alreadyTaken;
    grabs[id] = grab;
    return HotkeyRegistration::registered;
  }

  bool unregisterHotkey(HotkeyId id) override {
    unregisterAttempts.push_back(id);
    if (failingUnregister.contains(id)) return false;
    return grabs.erase(id) > 0;
  }

  // Dispatches a press of a registered hotkey, as the main executor would; false when not grabbed.
  bool press(HotkeyId id, ModifierSides sides = {}) {
    if (!grabs.contains(id)) return false;
    dispatch({id, sides});
    return true;
  }
  // Dispatches a press whatever is registered (a stale or foreign id).
  void pressRaw(HotkeyId id, ModifierSides sides = {}) { dispatch({id, sides}); }

  std::map<HotkeyId, Grab> grabs;
  std::vector<std::pair<HotkeyId, Grab>> attempts;
  std::vector<HotkeyId> unregisterAttempts;
  std::set<std::pair<Keysym, std::uint32_t>> takenElsewhere;
  std::set<HotkeyId> failingUnregister;
  bool unavailable = false;
};

}  // namespace lw

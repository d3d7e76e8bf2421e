/*
 * Keeps one handler per signature and passes each press to the handler of its signature;
 * registration results get names for log lines.
 */
#include "platform/hotkeys/hotkey_backend.h"

#include <string>

#include "base/log.h"

namespace lw {

std::string_view describe(HotkeyRegistration result) {
  switch (result) {
    case HotkeyRegistration::registered:
      return "registered";
    case HotkeyRegistration::alreadyTaken:
      return "alreadyTaken";
    case HotkeyRegistration::unknownKey:
      return "unknownKey";
    case HotkeyRegistration::unavailable:
      return "unavailable";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "unavailable";
}

void HotkeyBackend::setPressHandler(std::uint32_t signature, PressHandler handler) {
  // An empty std::function tests false, so passing {} erases the entry and later presses of that
  // signature are only logged.
  if (handler)
    handlers_[signature] = std::move(handler);
  else
    handlers_.erase(signature);
}

void HotkeyBackend::dispatch(const HotkeyPress& press) const {
  auto it = handlers_.find(press.hotkey.signature);
  if (it == handlers_.end()) {
    log::line("🔄 Hotkeys: no handler for signature " + std::to_string(press.hotkey.signature) + ", ID " +
              std::to_string(press.hotkey.id));
    return;
  }
  it->second(press);
}

}  // namespace lw

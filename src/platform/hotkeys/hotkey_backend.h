#pragma once
// System-wide hotkeys: a key with modifiers grabbed for the whole session, identified by a
// four-character signature and an id. One backend serves every manager; presses are routed to the
// handler of their signature on the main executor.

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

namespace lw {

// An X keysym: the stored forms keep it as it is.
using Keysym = std::uint32_t;

// Modifier masks, in the X core protocol's bits.
namespace hotkey_modifier {
inline constexpr std::uint32_t shift = 1u << 0;
inline constexpr std::uint32_t control = 1u << 2;
inline constexpr std::uint32_t alt = 1u << 3;    // Mod1
inline constexpr std::uint32_t super = 1u << 6;  // Mod4
inline constexpr std::uint32_t all = shift | control | alt | super;
}  // namespace hotkey_modifier

// A four-character code, the first character in the most significant byte.
constexpr std::uint32_t fourCharCode(std::string_view code) {
  std::uint32_t v = 0;
  for (char c : code) v = (v << 8) | static_cast<unsigned char>(c);
  return v;
}

struct HotkeyId {
  std::uint32_t signature = 0;
  std::uint32_t id = 0;
  auto operator<=>(const HotkeyId&) const = default;
};

// Which modifier keys were held, by side, when a hotkey was pressed.
struct ModifierSides {
  bool leftSuper = false, rightSuper = false;
  bool leftAlt = false, rightAlt = false;
  bool leftControl = false, rightControl = false;
  bool leftShift = false, rightShift = false;
  bool operator==(const ModifierSides&) const = default;
};

struct HotkeyPress {
  HotkeyId hotkey;
  ModifierSides sides;
};

enum class HotkeyRegistration {
  registered,
  alreadyTaken,  // another client (or another id here) holds the combination
  unknownKey,    // no key of the keyboard produces the keysym
  unavailable,   // no X display, or a Wayland session
};

std::string_view describe(HotkeyRegistration result);

class HotkeyBackend {
 public:
  using PressHandler = std::function<void(const HotkeyPress&)>;

  virtual ~HotkeyBackend() = default;

  // Grabs the key with exactly these modifiers (Caps Lock and Num Lock do not matter).
  virtual HotkeyRegistration registerHotkey(Keysym keysym, std::uint32_t modifiers, HotkeyId id) = 0;
  // False when the id was not registered or could not be released.
  virtual bool unregisterHotkey(HotkeyId id) = 0;

  // The handler of one signature; an empty handler removes it. Main thread only.
  void setPressHandler(std::uint32_t signature, PressHandler handler);

 protected:
  // Runs the handler of the press's signature; a press nobody claims is dropped. Main thread.
  void dispatch(const HotkeyPress& press) const;

 private:
  std::map<std::uint32_t, PressHandler> handlers_;
};

}  // namespace lw

#pragma once
// Stored shortcuts keep the key codes and modifier flags of the system they were first recorded on
// (virtual key codes of a US keyboard; ⌘ 0x100000, ⌥ 0x80000, ⌃ 0x40000, ⇧ 0x20000). This maps
// them to X keysyms and modifier masks and back. A code outside the table maps to nothing: it is
// never taken for another key.

#include <cstdint>
#include <optional>

#include "platform/hotkeys/hotkey_backend.h"

namespace lw {

namespace mac_modifier_flag {
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t all = command | option | control | shift;
}  // namespace mac_modifier_flag

std::optional<Keysym> keysymForKeyCode(std::int64_t keyCode);
std::optional<std::int64_t> keyCodeForKeysym(Keysym keysym);

// ⌘ → Super, ⌥ → Alt, ⌃ → Control, ⇧ → Shift; other bits are ignored.
std::uint32_t modifiersFromMacFlags(std::uint64_t flags);
std::uint64_t macFlagsFromModifiers(std::uint32_t modifiers);

}  // namespace lw

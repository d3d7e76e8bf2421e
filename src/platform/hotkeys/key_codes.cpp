/*
 * Translates stored key codes and modifier flags to X keysyms and masks, and back. One table
 * serves both key directions by linear search, on the code one way and on the keysym the other, so
 * the two cannot drift apart. The modifier functions test bit by bit and drop what they do not
 * know. Nothing here keeps state.
 */
#include "platform/hotkeys/key_codes.h"

#include <array>
#include <utility>

namespace lw {

namespace {

// X keysyms of the keys that have no character of their own.
constexpr Keysym kReturn = 0xff0d, kTab = 0xff09, kBackSpace = 0xff08, kEscape = 0xff1b, kDelete = 0xffff;
constexpr Keysym kHome = 0xff50, kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
constexpr Keysym kPageUp = 0xff55, kPageDown = 0xff56, kEnd = 0xff57;
// Function keys have consecutive keysyms, so the table counts up from here: F5 is kF1 + 4 =
// 0xffc2. The keypad digits do the same from kKp0.
constexpr Keysym kF1 = 0xffbe;
constexpr Keysym kKpEnter = 0xff8d, kKpMultiply = 0xffaa, kKpAdd = 0xffab, kKpSubtract = 0xffad;
constexpr Keysym kKpDecimal = 0xffae, kKpDivide = 0xffaf, kKp0 = 0xffb0, kKpEqual = 0xffbd;

// The keysym of a printable ASCII character is its character code: ch('a') is 0x61.
constexpr Keysym ch(char c) { return static_cast<Keysym>(static_cast<unsigned char>(c)); }

// Each code and each keysym appears once, so a lookup there and back returns the same key. The
// size must equal the number of entries: a spare element would be {0, 0} and make keysym 0 map to
// code 0, the letter a.
constexpr std::array<std::pair<std::int64_t, Keysym>, 98> kTable{{
    // Letters (lower case, as the grabs use them), digits and punctuation of the US layout.
    {0, ch('a')},
    {1, ch('s')},
    {2, ch('d')},
    {3, ch('f')},
    {4, ch('h')},
    {5, ch('g')},
    {6, ch('z')},
    {7, ch('x')},
    {8, ch('c')},
    {9, ch('v')},
    {11, ch('b')},
    {12, ch('q')},
    {13, ch('w')},
    {14, ch('e')},
    {15, ch('r')},
    {16, ch('y')},
    {17, ch('t')},
    {18, ch('1')},
    {19, ch('2')},
    {20, ch('3')},
    {21, ch('4')},
    {22, ch('6')},
    {23, ch('5')},
    {24, ch('=')},
    {25, ch('9')},
    {26, ch('7')},
    {27, ch('-')},
    {28, ch('8')},
    {29, ch('0')},
    {30, ch(']')},
    {31, ch('o')},
    {32, ch('u')},
    {33, ch('[')},
    {34, ch('i')},
    {35, ch('p')},
    {37, ch('l')},
    {38, ch('j')},
    {39, ch('\'')},
    {40, ch('k')},
    {41, ch(';')},
    {42, ch('\\')},
    {43, ch(',')},
    {44, ch('/')},
    {45, ch('n')},
    {46, ch('m')},
    {47, ch('.')},
    {49, ch(' ')},
    {50, ch('`')},
    // Keys without a character.
    {36, kReturn},
    {48, kTab},
    {51, kBackSpace},
    {53, kEscape},
    {117, kDelete},
    {115, kHome},
    {119, kEnd},
    {116, kPageUp},
    {121, kPageDown},
    {123, kLeft},
    {124, kRight},
    {125, kDown},
    {126, kUp},
    // Function keys.
    {122, kF1},
    {120, kF1 + 1},
    {99, kF1 + 2},
    {118, kF1 + 3},
    {96, kF1 + 4},
    {97, kF1 + 5},
    {98, kF1 + 6},
    {100, kF1 + 7},
    {101, kF1 + 8},
    {109, kF1 + 9},
    {103, kF1 + 10},
    {111, kF1 + 11},
    {105, kF1 + 12},
    {107, kF1 + 13},
    {113, kF1 + 14},
    {106, kF1 + 15},
    {64, kF1 + 16},
    {79, kF1 + 17},
    {80, kF1 + 18},
    {90, kF1 + 19},
    // Keypad.
    {65, kKpDecimal},
    {67, kKpMultiply},
    {69, kKpAdd},
    {75, kKpDivide},
    {76, kKpEnter},
    {78, kKpSubtract},
    {81, kKpEqual},
    {82, kKp0},
    {83, kKp0 + 1},
    {84, kKp0 + 2},
    {85, kKp0 + 3},
    {86, kKp0 + 4},
    {87, kKp0 + 5},
    {88, kKp0 + 6},
    {89, kKp0 + 7},
    {91, kKp0 + 8},
    {92, kKp0 + 9},
}};

}  // namespace

std::optional<Keysym> keysymForKeyCode(std::int64_t keyCode) {
  for (const auto& [code, keysym] : kTable)
    if (code == keyCode) return keysym;
  return std::nullopt;
}

// 'Q' (0x51) becomes 'q' (0x71) and finds code 12. A match can be code 0, the letter a, so callers
// must test the optional and not the number.
std::optional<std::int64_t> keyCodeForKeysym(Keysym keysym) {
  // Upper-case letters are the same keys.
  if (keysym >= ch('A') && keysym <= ch('Z')) keysym += ch('a') - ch('A');
  for (const auto& [code, sym] : kTable)
    if (sym == keysym) return code;
  return std::nullopt;
}

// Flags 0x120000 (command and shift) give super | shift = 0x41.
std::uint32_t modifiersFromMacFlags(std::uint64_t flags) {
  std::uint32_t m = 0;
  if (flags & mac_modifier_flag::command) m |= hotkey_modifier::super;
  if (flags & mac_modifier_flag::option) m |= hotkey_modifier::alt;
  if (flags & mac_modifier_flag::control) m |= hotkey_modifier::control;
  if (flags & mac_modifier_flag::shift) m |= hotkey_modifier::shift;
  return m;
}

// The reverse for the same four modifiers: 0x41 gives 0x120000. Lock bits in the mask have no flag
// and are lost.
std::uint64_t macFlagsFromModifiers(std::uint32_t modifiers) {
  std::uint64_t f = 0;
  if (modifiers & hotkey_modifier::super) f |= mac_modifier_flag::command;
  if (modifiers & hotkey_modifier::alt) f |= mac_modifier_flag::option;
  if (modifiers & hotkey_modifier::control) f |= mac_modifier_flag::control;
  if (modifiers & hotkey_modifier::shift) f |= mac_modifier_flag::shift;
  return f;
}

}  // namespace lw

#pragma once
// A second X client for hotkey tests: types through the XTEST extension and holds passive grabs
// of its own on the root window. Connects to $DISPLAY.

#include <cstdint>
#include <memory>
#include <vector>

namespace lw::testing {

class XKeyboard {
 public:
  XKeyboard();
  ~XKeyboard();
  XKeyboard(const XKeyboard&) = delete;
  XKeyboard& operator=(const XKeyboard&) = delete;

  bool ok() const;
  // Presses the keys in order, then releases them in reverse order.
  void chord(const std::vector<std::uint32_t>& keysyms);
  // Only the pressing, or only the releasing, half of a chord.
  void hold(const std::vector<std::uint32_t>& keysyms);
  void release(const std::vector<std::uint32_t>& keysyms);
  // Toggles Num Lock and answers whether the server now reports it on.
  bool toggleNumLock();
  // A passive grab of the key with exactly these modifier bits; false when the server refuses it.
  bool grab(std::uint32_t keysym, std::uint16_t modifiers);
  void ungrab(std::uint32_t keysym, std::uint16_t modifiers);
  // The server has handled everything sent so far.
  void sync();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lw::testing

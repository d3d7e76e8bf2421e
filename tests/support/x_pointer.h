#pragma once
// Drives the pointer through the XTEST extension, as a user's mouse would: moves in root
// coordinates and its buttons (1 left, 2 middle, 3 right). Connects to $DISPLAY.

#include <memory>

namespace lw::testing {

class XPointer {
 public:
  XPointer();
  ~XPointer();
  XPointer(const XPointer&) = delete;
  XPointer& operator=(const XPointer&) = delete;

  bool ok() const;
  void moveTo(int rootX, int rootY);
  void press(int button = 1);
  void release(int button = 1);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lw::testing

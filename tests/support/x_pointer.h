#pragma once
// Drives the pointer through the XTEST extension, as a user's mouse would: moves in root
// coordinates and the left button. Connects to $DISPLAY.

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
  void press();
  void release();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lw::testing

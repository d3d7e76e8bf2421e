#pragma once
// Holds an X selection with a text, as another application would: a window of its own on its own
// connection owns the selection and a thread answers conversion requests (TARGETS, UTF8_STRING,
// STRING) until the object goes away. Connects to $DISPLAY.

#include <memory>
#include <string>

namespace lw::testing {

class XSelectionOwner {
 public:
  // `selection` is an atom name such as "PRIMARY" or "CLIPBOARD".
  XSelectionOwner(const std::string& selection, std::string text);
  ~XSelectionOwner();
  XSelectionOwner(const XSelectionOwner&) = delete;
  XSelectionOwner& operator=(const XSelectionOwner&) = delete;

  // The server lists this owner's window as the selection's owner.
  bool ok() const;
  // Conversion requests answered so far.
  int answered() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lw::testing

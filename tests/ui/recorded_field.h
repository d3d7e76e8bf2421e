#pragma once
// An owner's field handed to a view through a Binding, counting the view's writes.

#include "ui/editor/binding.h"

namespace lw::testing {

template <class T>
struct RecordedField {
  T value;
  int writes = 0;
  Binding<T> binding() {
    return {[this] { return value; },
            [this](const T& v) {
              value = v;
              ++writes;
            }};
  }
};

}  // namespace lw::testing

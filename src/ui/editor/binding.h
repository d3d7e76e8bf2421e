#pragma once
// How an owner hands one of its fields to a view: the view reads through `get` and writes through
// `set`, and keeps no copy of the value. Qt-free.

#include <functional>
#include <utility>

namespace lw {

template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(const T&)> set;

  T operator()() const { return get(); }

  // A binding to a variable the caller keeps alive for as long as the binding is used.
  static Binding to(T& storage) {
    return {[&storage] { return storage; }, [&storage](const T& value) { storage = value; }};
  }
};

}  // namespace lw

#pragma once
// How an owner hands one of its fields to a view: the view reads through `get` and writes through
// `set`, and keeps no copy of the value. Qt-free.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// A binding to the element of a list whose `id` is `id`. Once the element is gone (a delete, or a
// sync update that replaced the list) reads give the last value seen and writes do nothing.
template <class T, class Id>
Binding<T> elementBinding(Binding<std::vector<T>> list, Id id) {
  auto last = std::make_shared<std::optional<T>>();
  return {[list, id, last] {
            for (const T& element : list())
              if (element.id == id) {
                *last = element;
                break;
              }
            return last->value_or(T{});
          },
          [list, id, last](const T& value) {
            std::vector<T> elements = list();
            for (T& element : elements)
              if (element.id == id) {
                if (element == value) return;
                element = value;
                *last = value;
                list.set(elements);
                return;
              }
          }};
}

}  // namespace lw

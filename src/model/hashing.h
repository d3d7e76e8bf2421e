#pragma once
// Hashing of the model's value records: each record feeds its fields, in declaration order, into a
// Hasher (`void hashInto(Hasher&) const`), and std::hash of the record is the Hasher's value.
// Enumerations are hashed by their stored text, so the value does not depend on case order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/geometry.h"
#include "base/json_fwd.h"
#include "base/uuid.h"

namespace lw {

class Hasher {
 public:
  std::size_t value() const { return value_; }

  void mix(std::size_t h) { value_ ^= h + 0x9e3779b97f4a7c15ULL + (value_ << 6) + (value_ >> 2); }

  void add(std::string_view s) { mix(std::hash<std::string_view>{}(s)); }
  void add(const std::string& s) { add(std::string_view(s)); }
  void add(const char* s) { add(std::string_view(s)); }
  void add(bool b) { mix(b ? 1 : 2); }
  void add(std::int64_t i) { mix(std::hash<std::int64_t>{}(i)); }
  void add(std::uint64_t i) { mix(std::hash<std::uint64_t>{}(i)); }
  void add(int i) { add(static_cast<std::int64_t>(i)); }
  void add(double d) { mix(std::hash<double>{}(d)); }
  void add(const Uuid& id) { mix(std::hash<Uuid>{}(id)); }
  void add(const Date& d) { add(d.referenceSeconds()); }
  void add(const Point& p) { add(p.x), add(p.y); }
  void add(const Size& s) { add(s.width), add(s.height); }
  void add(const Rect& r) { add(r.origin), add(r.size); }

  template <json::TextEnum E>
  void add(E e) {
    add(json::enumText(e));
  }
  template <class T>
  requires requires(const T& t, Hasher& h) { t.hashInto(h); }
  void add(const T& record) { record.hashInto(*this); }
  template <class T>
  void add(const std::optional<T>& v) {
    add(v.has_value());
    if (v) add(*v);
  }
  template <class T>
  void add(const std::vector<T>& list) {
    add(static_cast<std::uint64_t>(list.size()));
    for (const auto& item : list) add(item);
  }
  template <class K, class V>
  void add(const std::map<K, V>& m) {
    add(static_cast<std::uint64_t>(m.size()));
    for (const auto& [k, v] : m) add(k), add(v);
  }

  template <class... Ts>
  void addAll(const Ts&... fields) {
    (add(fields), ...);
  }

 private:
  std::size_t value_ = 0;
};

template <class T>
std::size_t hashOf(const T& value) {
  Hasher h;
  h.add(value);
  return h.value();
}

}  // namespace lw

// std::hash for every record that feeds a Hasher.
template <class T>
requires requires(const T& t, lw::Hasher& h) { t.hashInto(h); }
struct std::hash<T> {
  std::size_t operator()(const T& value) const noexcept { return lw::hashOf(value); }
};

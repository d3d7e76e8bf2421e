#pragma once
// JSON coding shared by every stored record.
//
// Reading is strict: a missing or null required key, a value of the wrong JSON type, an integer
// given with a fraction, or an enumeration text that is not listed throws DecodingError naming the
// key path ("profiles[2].browserGroups[0].browserType"). A missing or null optional key is absent.
// Writing keeps the order in which keys are set and leaves absent optionals out.
//
// A record type takes part by providing
//     static T fromJson(const lw::json::Json& j, const std::string& path);
//     lw::json::Json toJson() const;
// An enumeration takes part by specialising lw::json::EnumTexts<E> with a constexpr array `entries`
// of {value, "text"} pairs.

#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/date.h"
#include "base/geometry.h"
#include "base/json_fwd.h"
#include "base/uuid.h"

namespace lw::json {

std::string childPath(std::string_view parent, std::string_view key);
std::string indexPath(std::string_view parent, std::size_t index);
const char* typeName(const Json& j);
[[noreturn]] void typeMismatch(const std::string& path, std::string_view expected, const Json& got);

// ---- records ----

template <class T>
concept JsonRecord = requires(const Json& j, const std::string& p, const T& t) {
  { T::fromJson(j, p) } -> std::same_as<T>;
  { t.toJson() } -> std::convertible_to<Json>;
};

// ---- the coder table ----

template <class T>
T decode(const Json& j, const std::string& path = {}) {
  return Coder<T>::decode(j, path);
}

template <class T>
Json encode(const T& value) {
  return Coder<T>::encode(value);
}

template <>
struct Coder<bool> {
  static bool decode(const Json& j, const std::string& path);
  static Json encode(bool v) { return v; }
};

template <>
struct Coder<std::string> {
  static std::string decode(const Json& j, const std::string& path);
  static Json encode(const std::string& v) { return v; }
};

template <>
struct Coder<double> {
  static double decode(const Json& j, const std::string& path);
  static Json encode(double v) { return v; }
};

std::int64_t decodeInt64(const Json& j, const std::string& path);
std::uint64_t decodeUInt64(const Json& j, const std::string& path);

template <class I>
struct Coder<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static I decode(const Json& j, const std::string& path) {
    if constexpr (std::is_unsigned_v<I>) {
      std::uint64_t v = decodeUInt64(j, path);
      if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
        throw DecodingError(path, "integer out of range");
      return static_cast<I>(v);
    } else {
      std::int64_t v = decodeInt64(j, path);
      if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
        throw DecodingError(path, "integer out of range");
      return static_cast<I>(v);
    }
  }
  static Json encode(I v) { return v; }
};

template <>
struct Coder<Uuid> {
  static Uuid decode(const Json& j, const std::string& path);
  static Json encode(const Uuid& v) { return v.str(); }
};

template <>
struct Coder<Date> {
  static Date decode(const Json& j, const std::string& path);
  static Json encode(const Date& v) { return v.referenceSeconds(); }
};

template <>
struct Coder<Point> {
  static Point decode(const Json& j, const std::string& path);
  static Json encode(const Point& p) { return Json::array({p.x, p.y}); }
};

template <>
struct Coder<Size> {
  static Size decode(const Json& j, const std::string& path);
  static Json encode(const Size& s) { return Json::array({s.width, s.height}); }
};

template <>
struct Coder<Rect> {
  static Rect decode(const Json& j, const std::string& path);
  static Json encode(const Rect& r) {
    return Json::array({Coder<Point>::encode(r.origin), Coder<Size>::encode(r.size)});
  }
};

// Raw JSON passes through unchanged.
template <>
struct Coder<Json> {
  static Json decode(const Json& j, const std::string&) { return j; }
  static Json encode(const Json& j) { return j; }
};

template <TextEnum E>
struct Coder<E> {
  static E decode(const Json& j, const std::string& path) {
    if (!j.is_string()) typeMismatch(path, "string", j);
    const auto& text = j.get_ref<const std::string&>();
    if (auto v = enumFromText<E>(text)) return *v;
    throw DecodingError(path, "unknown value");
  }
  static Json encode(E v) { return std::string(enumText(v)); }
};

template <JsonRecord T>
struct Coder<T> {
  static T decode(const Json& j, const std::string& path) { return T::fromJson(j, path); }
  static Json encode(const T& v) { return v.toJson(); }
};

template <class T>
struct Coder<std::vector<T>> {
  static std::vector<T> decode(const Json& j, const std::string& path) {
    if (!j.is_array()) typeMismatch(path, "array", j);
    std::vector<T> out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) out.push_back(Coder<T>::decode(j[i], indexPath(path, i)));
    return out;
  }
  static Json encode(const std::vector<T>& v) {
    Json out = Json::array();
    for (const auto& item : v) out.push_back(Coder<T>::encode(item));
    return out;
  }
};

// A map keyed by text is an object.
template <class V>
struct Coder<std::map<std::string, V>> {
  static std::map<std::string, V> decode(const Json& j, const std::string& path) {
    if (!j.is_object()) typeMismatch(path, "object", j);
    std::map<std::string, V> out;
    for (auto it = j.begin(); it != j.end(); ++it)
      out.insert_or_assign(it.key(), Coder<V>::decode(it.value(), childPath(path, it.key())));
    return out;
  }
  static Json encode(const std::map<std::string, V>& m) {
    Json out = Json::object();
    for (const auto& [k, v] : m) out[k] = Coder<V>::encode(v);
    return out;
  }
};

// A map keyed by an integer is an object whose keys are the integers in decimal.
std::int64_t parseIntegerKey(const std::string& key, const std::string& path);

template <class K, class V>
requires(std::is_integral_v<K> && !std::is_same_v<K, bool>) struct Coder<std::map<K, V>> {
  static std::map<K, V> decode(const Json& j, const std::string& path) {
    if (!j.is_object()) typeMismatch(path, "object", j);
    std::map<K, V> out;
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string p = childPath(path, it.key());
      std::int64_t k = parseIntegerKey(it.key(), p);
      if (k < static_cast<std::int64_t>(std::numeric_limits<K>::min()) ||
          (k > 0 && static_cast<std::uint64_t>(k) > static_cast<std::uint64_t>(std::numeric_limits<K>::max())))
        throw DecodingError(p, "integer key out of range");
      out.insert_or_assign(static_cast<K>(k), Coder<V>::decode(it.value(), p));
    }
    return out;
  }
  static Json encode(const std::map<K, V>& m) {
    Json out = Json::object();
    for (const auto& [k, v] : m) out[std::to_string(k)] = Coder<V>::encode(v);
    return out;
  }
};

// A map keyed by an identifier is a flat array [key1, value1, key2, value2, ...]; a later
// duplicate key wins, an odd length fails.
template <class V>
struct Coder<std::map<Uuid, V>> {
  static std::map<Uuid, V> decode(const Json& j, const std::string& path) {
    if (!j.is_array()) typeMismatch(path, "array", j);
    if (j.size() % 2 != 0) throw DecodingError(path, "key-value array has an odd number of elements");
    std::map<Uuid, V> out;
    for (std::size_t i = 0; i < j.size(); i += 2) {
      Uuid key = Coder<Uuid>::decode(j[i], indexPath(path, i));
      out.insert_or_assign(key, Coder<V>::decode(j[i + 1], indexPath(path, i + 1)));
    }
    return out;
  }
  static Json encode(const std::map<Uuid, V>& m) {
    Json out = Json::array();
    for (const auto& [k, v] : m) {
      out.push_back(k.str());
      out.push_back(Coder<V>::encode(v));
    }
    return out;
  }
};

// ---- reading one object ----

class Reader {
 public:
  // Throws DecodingError unless j is an object.
  Reader(const Json& j, std::string path);

  // Present and not null.
  bool has(std::string_view key) const;
  // The raw value, or nullptr when missing or null.
  const Json* find(std::string_view key) const;
  const std::string& path() const { return path_; }
  std::string pathOf(std::string_view key) const { return childPath(path_, key); }

  template <class T>
  T required(std::string_view key) const {
    const Json* v = find(key);
    if (!v) throw DecodingError(pathOf(key), "required key is missing");
    return Coder<T>::decode(*v, pathOf(key));
  }

  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    return Coder<T>::decode(*v, pathOf(key));
  }

  template <class T>
  T optionalOr(std::string_view key, T fallback) const {
    const Json* v = find(key);
    if (!v) return fallback;
    return Coder<T>::decode(*v, pathOf(key));
  }

 private:
  const Json& object_;
  std::string path_;
};

// ---- writing one object ----

class Writer {
 public:
  Writer() : object_(Json::object()) {}

  template <class T>
  Writer& set(std::string_view key, const T& value) {
    object_[std::string(key)] = Coder<T>::encode(value);
    return *this;
  }

  // Leaves the key out when the value is absent.
  template <class T>
  Writer& setOptional(std::string_view key, const std::optional<T>& value) {
    if (value) object_[std::string(key)] = Coder<T>::encode(*value);
    return *this;
  }

  Json take() { return std::move(object_); }

 private:
  Json object_;
};

// ---- text ----

// Arrays and objects nested deeper than this are refused on reading and on writing: every file the
// system reads is far shallower, and the coders and the writer recurse.
constexpr std::size_t kMaxNesting = 256;

// Throws DecodingError (empty path) when the text is not JSON or nests deeper than kMaxNesting.
// Errors never quote the text: files can hold secrets.
Json parse(std::string_view text);

// Throws DecodingError naming the key path when `j` cannot be written faithfully: a key or text
// that is not valid UTF-8, or nesting deeper than kMaxNesting.
void requireStorable(const Json& j, const std::string& path = {});

// Compact, keys in insertion order, "/" escaped as "\/".
std::string dumpCompact(const Json& j);
// Compact with every object's keys sorted (byte order), for hashed payloads.
std::string dumpSortedKeys(const Json& j);

template <class T>
T decodeText(std::string_view text, const std::string& path = {}) {
  return Coder<T>::decode(parse(text), path);
}

}  // namespace lw::json

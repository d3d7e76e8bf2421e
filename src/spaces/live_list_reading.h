/*
 * Readers made to be nested: `member` gives null for a missing key, and the typed readers turn
 * null into an absent value, so no check is needed in between. Returned pointers borrow from the
 * JSON passed in and last only as long as it does.
 */
#pragma once
// Typed reads of the untrusted managed-display list: a missing or mistyped value is absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace lw::live_list {

inline const json::Json* member(const json::Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

inline std::optional<std::string> asString(const json::Json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

inline std::optional<std::int64_t> asInt(const json::Json* v) {
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    // One above INT64_MAX, 9223372036854775808, has no signed equivalent and is absent instead of
    // turning negative.
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

inline std::optional<std::uint64_t> asUInt64(const json::Json* v) {
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  // A negative number is absent; casting -1 would give 18446744073709551615.
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return std::nullopt;
}

// "Spaces" counts only when it is an array of dictionaries.
inline const json::Json* spacesArray(const json::Json& display, std::string_view key) {
  const json::Json* v = member(display, key);
  if (!v || !v->is_array()) return nullptr;
  // One element that is not an object rejects the whole array, while an empty array passes.
  for (const auto& e : *v)
    if (!e.is_object()) return nullptr;
  return v;
}

}  // namespace lw::live_list

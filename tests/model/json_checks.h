#pragma once
// Small helpers for the model's JSON tests.

#include <string>

#include "base/json.h"

namespace lw::testing {

// The compact text a record writes.
template <class T>
std::string written(const T& value) {
  return json::dumpCompact(json::encode(value));
}

// Reads a record from JSON text; the error message, or "ok" when reading succeeds.
template <class T>
std::string readError(const std::string& text, const std::string& path = "x") {
  try {
    json::decodeText<T>(text, path);
  } catch (const json::DecodingError& e) {
    return e.what();
  }
  return "ok";
}

// Reads, writes and reads again; the second read must equal the first.
template <class T>
T roundTrip(const T& value) {
  return json::decodeText<T>(written(value));
}

}  // namespace lw::testing

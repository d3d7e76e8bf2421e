#pragma once
// Large JSON lists decoded element by element.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace lw::json {

// The texts of the elements of a top-level array, or none when `text` is not plainly one (not an
// array, closed by "}", nested deeper than kMaxNesting, anything after it, a byte outside a string
// that is not ASCII): each element is then parsed alone. An element that parses alone also parses in
// its place, so the lists below accept exactly what decodeText accepts.
std::optional<std::vector<std::string_view>> splitTopLevelArray(std::string_view text);

// decodeText of a list, or of a map keyed by identifiers, one element at a time: the whole text
// never becomes one tree, so a large file costs little more than its decoded values. On any
// fault the whole text is decoded as decodeText does, so the error is the same.
template <class T>
std::vector<T> decodeListText(std::string_view text, const std::string& path = {}) {
  auto parts = splitTopLevelArray(text);
  if (!parts) return decodeText<std::vector<T>>(text, path);
  std::vector<T> out;
  out.reserve(parts->size());
  try {
    for (std::size_t i = 0; i < parts->size(); ++i)
      out.push_back(Coder<T>::decode(parse((*parts)[i]), indexPath(path, i)));
  } catch (const DecodingError&) {
    return decodeText<std::vector<T>>(text, path);
  }
  return out;
}

template <class V>
std::map<Uuid, V> decodeUuidMapText(std::string_view text, const std::string& path = {}) {
  auto parts = splitTopLevelArray(text);
  if (!parts || parts->size() % 2 != 0) return decodeText<std::map<Uuid, V>>(text, path);
  std::map<Uuid, V> out;
  try {
    for (std::size_t i = 0; i < parts->size(); i += 2) {
      Uuid key = Coder<Uuid>::decode(parse((*parts)[i]), indexPath(path, i));
      out.insert_or_assign(key, Coder<V>::decode(parse((*parts)[i + 1]), indexPath(path, i + 1)));
    }
  } catch (const DecodingError&) {
    return decodeText<std::map<Uuid, V>>(text, path);
  }
  return out;
}

}  // namespace lw::json

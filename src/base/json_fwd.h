#pragma once
// The names a header needs to declare JSON coding without the JSON library itself: the `Json` type,
// the decoding error, the coder table's primary template and enumerations stored by their text.
// Sources that read or write JSON include "base/json.h".

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace lw::json {

using Json = nlohmann::ordered_json;

class DecodingError : public std::runtime_error {
 public:
  DecodingError(const std::string& path, const std::string& reason);
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// ---- enumerations stored by their text ----

template <class E>
struct EnumTexts;  // specialise: static constexpr std::array<std::pair<E, std::string_view>, N> entries

template <class E>
concept TextEnum = std::is_enum_v<E> && requires {
  EnumTexts<E>::entries;
};

template <TextEnum E>
constexpr std::string_view enumText(E value) {
  for (const auto& [v, text] : EnumTexts<E>::entries)
    if (v == value) return text;
  return {};
}

template <TextEnum E>
constexpr std::optional<E> enumFromText(std::string_view text) {
  for (const auto& [v, t] : EnumTexts<E>::entries)
    if (t == text) return v;
  return std::nullopt;
}

template <TextEnum E>
constexpr auto allEnumValues() {
  std::array<E, EnumTexts<E>::entries.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = EnumTexts<E>::entries[i].first;
  return out;
}

// ---- the coder table (defined in base/json.h) ----

template <class T, class = void>
struct Coder;

}  // namespace lw::json

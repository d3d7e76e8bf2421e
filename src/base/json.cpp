/*
 * Converts between JSON text and typed values, and reports bad input as a DecodingError whose
 * path, such as "rows[2].name", tells where it lies. Text enters through parse, which checks for
 * NUL bytes and nesting before the library's parser runs; the Coder functions then turn nodes into
 * values, extending the path as they descend. On the way out, requireStorable rejects what could
 * not be written faithfully and the dump functions produce the text. The nesting limit is the same
 * in parse, splitTopLevelArray and requireStorable, so what one accepts is not too deep for
 * another.
 */
#include "base/json.h"

#include "base/json_lists.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/utf8.h"

namespace lw::json {

namespace {
// An empty path stands for the whole document, so the reason then goes without a prefix.
std::string describe(const std::string& path, const std::string& reason) {
  return path.empty() ? reason : path + ": " + reason;
}
}  // namespace

DecodingError::DecodingError(const std::string& path, const std::string& reason)
    : std::runtime_error(describe(path, reason)), path_(path), reason_(reason) {}

// Dots inside a key are not escaped: the path is meant for reading and cannot be split back into
// keys reliably.
std::string childPath(std::string_view parent, std::string_view key) {
  if (parent.empty()) return std::string(key);
  std::string out(parent);
  out += '.';
  out += key;
  return out;
}

std::string indexPath(std::string_view parent, std::size_t index) {
  return std::string(parent) + "[" + std::to_string(index) + "]";
}

// The float test comes first because is_number is true for floats as well. A stored 3.0 is
// therefore called a "number with fraction".
const char* typeName(const Json& j) {
  if (j.is_number_float()) return "number with fraction";
  if (j.is_number()) return "integer";
  return j.type_name();
}

// Does not return. The decoders rely on this: they read the value right after the check, and the
// integer ones end with this call instead of a return.
void typeMismatch(const std::string& path, std::string_view expected, const Json& got) {
  throw DecodingError(path, "expected " + std::string(expected) + ", found " + typeName(got));
}

bool Coder<bool>::decode(const Json& j, const std::string& path) {
  if (!j.is_boolean()) typeMismatch(path, "boolean", j);
  return j.get<bool>();
}

std::string Coder<std::string>::decode(const Json& j, const std::string& path) {
  if (!j.is_string()) typeMismatch(path, "string", j);
  return j.get<std::string>();
}

// Integers are accepted too; beyond 2^53 they may be rounded to the nearest double.
double Coder<double>::decode(const Json& j, const std::string& path) {
  if (!j.is_number()) typeMismatch(path, "number", j);
  return j.get<double>();
}

std::int64_t decodeInt64(const Json& j, const std::string& path) {
  // Must precede the is_number_integer test, which is also true for unsigned values: a number
  // above the signed maximum would then be converted without a range check.
  if (j.is_number_unsigned()) {
    auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw DecodingError(path, "integer out of range");
    return static_cast<std::int64_t>(v);
  }
  if (j.is_number_integer()) return j.get<std::int64_t>();
  if (j.is_number_float()) {
    double d = j.get<double>();
    // A whole number written with a fraction part (3.0) is still an integer; 3.5 is not.
    if (std::trunc(d) != d) throw DecodingError(path, "expected integer, found number with fraction");
    // The bounds are -2^63 and 2^63. The upper one is excluded because the largest int64, 2^63 -
    // 1, has no exact double and would round up to 2^63. Casting a double outside the range is
    // undefined, so the test has to come before the cast; it also stops infinities, while NaN
    // already fails the trunc comparison.
    if (d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) throw DecodingError(path, "integer out of range");
    return static_cast<std::int64_t>(d);
  }
  typeMismatch(path, "integer", j);
}

std::uint64_t decodeUInt64(const Json& j, const std::string& path) {
  if (j.is_number_unsigned()) return j.get<std::uint64_t>();
  // Only values stored as signed get this far, so the sign is all there is to check.
  if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if (v < 0) throw DecodingError(path, "integer out of range");
    return static_cast<std::uint64_t>(v);
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::trunc(d) != d) throw DecodingError(path, "expected integer, found number with fraction");
    // The upper bound is 2^64, excluded for the same reason as in decodeInt64.
    if (d < 0 || d >= 1.8446744073709552e19) throw DecodingError(path, "integer out of range");
    return static_cast<std::uint64_t>(d);
  }
  typeMismatch(path, "integer", j);
}

Uuid Coder<Uuid>::decode(const Json& j, const std::string& path) {
  if (!j.is_string()) typeMismatch(path, "UUID string", j);
  auto id = Uuid::parse(j.get_ref<const std::string&>());
  if (!id) throw DecodingError(path, "invalid UUID");
  return *id;
}

Date Coder<Date>::decode(const Json& j, const std::string& path) {
  if (!j.is_number()) typeMismatch(path, "number (date)", j);
  return Date::fromReferenceSeconds(j.get<double>());
}

namespace {
// `what` serves both messages. The size is checked before indexing, because indexing a const array
// past its end is undefined.
std::pair<double, double> decodePair(const Json& j, const std::string& path, std::string_view what) {
  if (!j.is_array()) typeMismatch(path, what, j);
  if (j.size() != 2) throw DecodingError(path, "expected " + std::string(what) + " of two numbers");
  return {Coder<double>::decode(j[0], indexPath(path, 0)), Coder<double>::decode(j[1], indexPath(path, 1))};
}
}  // namespace

Point Coder<Point>::decode(const Json& j, const std::string& path) {
  auto [x, y] = decodePair(j, path, "point [x, y]");
  return {x, y};
}

Size Coder<Size>::decode(const Json& j, const std::string& path) {
  auto [w, h] = decodePair(j, path, "size [width, height]");
  return {w, h};
}

// [[10, 20], [300, 200]] becomes origin (10, 20) and size 300 by 200. A wrong height under "frame"
// is reported at "frame[1][1]".
Rect Coder<Rect>::decode(const Json& j, const std::string& path) {
  if (!j.is_array()) typeMismatch(path, "frame [[x, y], [width, height]]", j);
  if (j.size() != 2) throw DecodingError(path, "expected frame [[x, y], [width, height]]");
  return {Coder<Point>::decode(j[0], indexPath(path, 0)), Coder<Size>::decode(j[1], indexPath(path, 1))};
}

std::int64_t parseIntegerKey(const std::string& key, const std::string& path) {
  // Plain decimal only: no sign other than a leading "-", no spaces, no "+".
  std::int64_t v = 0;
  // from_chars stops at the first character that does not fit, so "12a" is caught by the end
  // comparison and a number too large by `ec`. Leading zeros pass: "007" and "7" give the same
  // integer.
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v, 10);
  if (key.empty() || ec != std::errc() || end != key.data() + key.size())
    throw DecodingError(path, "key is not an integer");
  return v;
}

Reader::Reader(const Json& j, std::string path) : object_(j), path_(std::move(path)) {
  // Uses path_, as the parameter has already been moved from.
  if (!j.is_object()) typeMismatch(path_, "object", j);
}

// An explicit null counts as an absent key, and so it does for `has`.
const Json* Reader::find(std::string_view key) const {
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

bool Reader::has(std::string_view key) const { return find(key) != nullptr; }

namespace {

// Whether no array or object opens deeper than `limit`; the parser judges everything else.
bool nestingWithin(std::string_view text, std::size_t limit) {
  // Counts openers of both kinds together without matching them. With a limit of 2, "[[1]]" passes
  // and "[[[1]]]" fails at the third bracket.
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string and brackets after it are
      // still taken as text.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The limit also bounds the stack used by later walks over the parsed value, such as
      // `sorted`, which recurse once for each level.
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 condition keeps a stray closer from wrapping the unsigned counter; the
      // parser rejects such text afterwards.
      --depth;
    }
  }
  return true;
}

// The parser's message quotes the text it stopped at, after "; last read:". Only what comes before
// that travels on, and the closing "; expected <token>" when it names one of the parser's tokens:
// the excerpt may itself hold "; expected ".
std::string scrubbedParseError(std::string reason) {
  auto cut = reason.find("; last read:");
  if (cut == std::string::npos) return reason;
  static constexpr std::string_view kTokens[] = {
      "true literal", "false literal", "null literal", "string literal", "number literal",        "'['", "'{'", "']'",
      "'}'",          "':'",           "','",          "end of input",   "'[', '{', or a literal"};
  // Collected before the erase below, because `token` looks into `reason`. Only an exact match
  // with a listed token is taken over: a message ending in "; last read: '[1 x'; expected ']'"
  // keeps just "; expected ']'" of that part.
  std::string tail;
  if (auto expected = reason.rfind("; expected "); expected != std::string::npos && expected > cut) {
    std::string_view token = std::string_view(reason).substr(expected + 11);
    for (auto known : kTokens)
      if (token == known) tail = "; expected " + std::string(known);
  }
  reason.erase(cut);
  return reason + tail;
}

}  // namespace

Json parse(std::string_view text) {
  // The parser takes a NUL for the end of the text: a damaged file would lose all that follows it.
  if (text.find('\0') != std::string_view::npos) throw DecodingError("", "not valid JSON: it holds a NUL byte");
  if (!nestingWithin(text, kMaxNesting))
    throw DecodingError("", "nested deeper than " + std::to_string(kMaxNesting) + " levels");
  // The handlers go from specific to general: the last one catches the base class of the other two
  // and would hide them if it came first.
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    throw DecodingError("", "not valid JSON: " + scrubbedParseError(e.what()));
  } catch (const nlohmann::json::out_of_range&) {
    // Its message quotes the number.
    throw DecodingError("", "not valid JSON: a number is out of range");
  } catch (const nlohmann::json::exception&) {
    throw DecodingError("", "not valid JSON");
  }
}

// Cuts an array into the texts of its elements without parsing them. The views point into `text`,
// which must outlive them, and keep surrounding spaces: "[1, 2]" gives "1" and " 2". Elements are
// not validated: "[1,]" gives "1" and an empty part, which fails once parsed. Nothing is answered
// when the text is not one closed array or cannot be cut with certainty.
std::optional<std::vector<std::string_view>> splitTopLevelArray(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  if (i == text.size() || text[i] != '[') return std::nullopt;
  std::vector<std::string_view> parts;
  // Depth starts at 1 for the bracket just passed, so the commas seen at depth 1 are those between
  // elements.
  std::size_t depth = 1, start = ++i;
  bool inString = false, sawValue = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return std::nullopt;
    } else if (c == ']' || c == '}') {
      if (--depth == 0) {
        // Only the outermost closer is checked for its kind; a mismatch further in ends up inside
        // an element's text.
        if (c != ']') return std::nullopt;
        break;
      }
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      // Outside a string only the whole-text parser knows what to make of these (a byte-order mark
      // is skipped at the start of any text it parses, so an element must not start with one).
      return std::nullopt;
    } else if (c == ',' && depth == 1) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
      continue;
    }
    // Tells "[ ]", which has no elements, from "[1]", which has one though no comma was seen.
    if (!isSpace(c)) sawValue = true;
  }
  if (i == text.size()) return std::nullopt;  // never closed
  if (sawValue || !parts.empty()) parts.push_back(text.substr(start, i - start));
  // Only white space may follow the closing bracket: "[1] 2" is not split.
  for (std::size_t rest = i + 1; rest < text.size(); ++rest)
    if (!isSpace(text[rest])) return std::nullopt;
  return parts;
}

namespace {
void requireStorableAt(const Json& j, const std::string& path, std::size_t depth) {
  if (j.is_string()) {
    if (!utf8::isValid(j.get_ref<const std::string&>())) throw DecodingError(path, "text is not valid UTF-8");
    return;
  }
  if (!j.is_structured()) return;
  // The root is at depth 0, so exactly kMaxNesting levels pass, as in parse. Checking before
  // descending also bounds the recursion for values built in memory, which never went through
  // parse.
  if (depth >= kMaxNesting) throw DecodingError(path, "nested deeper than " + std::to_string(kMaxNesting) + " levels");
  if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) requireStorableAt(j[i], indexPath(path, i), depth + 1);
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Reports the parent's path, since the bad key would put its invalid bytes into the message.
    if (!utf8::isValid(it.key())) throw DecodingError(path, "a key is not valid UTF-8");
    requireStorableAt(it.value(), childPath(path, it.key()), depth + 1);
  }
}
}  // namespace

void requireStorable(const Json& j, const std::string& path) { requireStorableAt(j, path, 0); }

namespace {
// "/" appears in JSON text only inside strings, so escaping every one of them is exact.
std::string escapeSlashes(std::string text) {
  // a/b becomes a\/b, which JSON reads back as the same text. The library's dump leaves slashes
  // alone, so none is escaped twice.
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

// nlohmann::json keeps an object's members in a std::map, so copying into it orders them by key.
// The recursion does the same for nested objects; arrays keep their order.
nlohmann::json sorted(const Json& j) {
  if (j.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = sorted(it.value());
    return out;
  }
  if (j.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : j) out.push_back(sorted(v));
    return out;
  }
  return nlohmann::json(j);
}
}  // namespace

std::string dumpCompact(const Json& j) {
  // No indentation, and text beyond ASCII stays as it is. Invalid UTF-8 is replaced by U+FFFD
  // instead of throwing, so a caller that must not lose bytes has to call requireStorable first.
  return escapeSlashes(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Objects that differ only in the order of their keys give the same text: {"b":1,"a":2} is written
// as {"a":2,"b":1}.
std::string dumpSortedKeys(const Json& j) {
  return escapeSlashes(sorted(j).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace lw::json

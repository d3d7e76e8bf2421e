/*
 * Checks the JSON layer in both directions: typed decoding with key paths in its errors, encoding
 * with a fixed key order, and the special forms for dates, UUIDs and maps. Basket, a small type
 * with its own fromJson and toJson, carries the object tests through Reader and Writer, while the
 * other tests call encode and decode directly. Failures are expected as DecodingError, whose
 * message names a place but must not repeat the input. The last tests cover the nesting limit and
 * the check made before a value is stored.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <map>

namespace lw::json {
namespace {

enum class Fruit { apple, pear };

}  // namespace

// Stands outside the unnamed namespace because a specialisation must be declared in a namespace
// that encloses its template. Texts match exactly, so "apple" is not accepted for "Apple".
template <>
struct EnumTexts<Fruit> {
  static constexpr std::array<std::pair<Fruit, std::string_view>, 2> entries{
      {{Fruit::apple, "Apple"}, {Fruit::pear, "Pear"}}};
};

namespace {

struct Basket {
  Uuid id;
  std::string name;
  std::optional<int> count;
  std::vector<Fruit> fruits;
  Rect frame;

  // Braced initialisers are evaluated from left to right, so with several bad keys the first one
  // in this order is reported. The path is handed on so that errors name the element, as in
  // "baskets[0].name".
  static Basket fromJson(const Json& j, const std::string& path) {
    Reader r(j, path);
    return {r.required<Uuid>("id"), r.required<std::string>("name"), r.optional<int>("count"),
            r.optionalOr<std::vector<Fruit>>("fruits", {}), r.required<Rect>("frame")};
  }
  // The order of these calls is the order of the keys in the output. An absent count leaves its
  // key out instead of writing null.
  Json toJson() const {
    return Writer()
        .set("id", id)
        .set("name", name)
        .setOptional("count", count)
        .set("fruits", fruits)
        .set("frame", frame)
        .take();
  }
  bool operator==(const Basket&) const = default;
};

std::string errorOf(const std::string& text) {
  try {
    decodeText<std::vector<Basket>>(text, "baskets");
  } catch (const DecodingError& e) {
    return e.what();
  }
  return "no error";
}

TEST(JsonDecoding, ErrorsNameTheKeyPath) {
  // Holds a valid id and frame, so that a row built on it fails at the key it appends.
  const std::string ok = R"("id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","frame":[[0,0],[1,1]])";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"missing required", R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","frame":[[0,0],[1,1]]}])",
       "baskets[0].name: required key is missing"},
      {"null required", "[{" + ok + R"(,"name":null}])", "baskets[0].name: required key is missing"},
      {"wrong type", "[{" + ok + R"(,"name":3}])", "baskets[0].name: expected string, found integer"},
      {"fraction for integer", "[{" + ok + R"(,"name":"a","count":2.5}])",
       "baskets[0].count: expected integer, found number with fraction"},
      {"unknown enumeration text", "[{" + ok + R"(,"name":"a","fruits":["Apple","apple"]}])",
       "baskets[0].fruits[1]: unknown value"},
      {"bad uuid", R"([{"id":"nope","name":"a","frame":[[0,0],[1,1]]}])", "baskets[0].id: invalid UUID"},
      {"short frame", R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"a","frame":[[0,0]]}])",
       "baskets[0].frame: expected frame [[x, y], [width, height]]"},
      {"not an object", "[3]", "baskets[0]: expected object, found integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(c.text), c.expected);
  }
}

TEST(JsonDecoding, OptionalKeysMissingOrNullAreAbsentAndWholeNumbersAreIntegers) {
  // A null count and a missing fruits key both decode as absent, the unknown key "extra" is
  // ignored, and the keys may come in another order than the writer's.
  auto b = decodeText<Basket>(
      R"({"name":"x","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","count":null,"frame":[[1,2],[3,4]],"extra":1})");
  EXPECT_FALSE(b.count.has_value());
  EXPECT_TRUE(b.fruits.empty());
  EXPECT_EQ(b.frame, Rect(1, 2, 3, 4));
  // A number written with a zero fraction still counts as an integer, while 2.5 is rejected above.
  EXPECT_EQ(decode<int>(Json::parse("3.0")), 3);
}

TEST(JsonEncoding, KeepsKeyOrderLeavesAbsentOptionalsOutAndEscapesSlashes) {
  Basket b{*Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), "a/b", std::nullopt, {Fruit::pear}, {0.5, 1, 2, 3}};
  EXPECT_EQ(
      dumpCompact(b.toJson()),
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"a\/b","fruits":["Pear"],"frame":[[0.5,1.0],[2.0,3.0]]})");
  EXPECT_EQ(decodeText<Basket>(dumpCompact(b.toJson())), b);
}

TEST(JsonEncoding, SortedKeysWriterSortsEveryObject) {
  Json j = Json::parse(R"({"b":1,"a":{"z":"x/y","c":[{"k":1,"e":2}]}})");
  // Objects inside arrays are sorted too, but the elements of an array keep their order.
  EXPECT_EQ(dumpSortedKeys(j), R"({"a":{"c":[{"e":2,"k":1}],"z":"x\/y"},"b":1})");
}

TEST(JsonCoding, DatesCountSecondsFrom2001) {
  // 978307200 is the Unix time of 2001-01-01 00:00 UTC. One day and half a second later gives
  // 86400.5 in JSON; the ISO text drops the half second.
  Date d = Date::fromUnixSeconds(978307200.0 + 86400.5);
  EXPECT_EQ(dumpCompact(encode(d)), "86400.5");
  EXPECT_EQ(decode<Date>(Json::parse("86400.5")), d);
  EXPECT_EQ(d.iso8601(), "2001-01-02T00:00:00Z");
}

TEST(JsonCoding, UnsignedIntegersAboveTwoToThe53AreExact) {
  // 2^53 + 1 is the first whole number a double cannot hold; a detour through double would turn
  // 9007199254740993 into 9007199254740992.
  std::uint64_t big = (1ULL << 53) + 1;
  std::string text = dumpCompact(encode(big));
  EXPECT_EQ(text, "9007199254740993");
  EXPECT_EQ(decode<std::uint64_t>(parse(text)), big);
  EXPECT_EQ(decode<std::uint64_t>(parse("18446744073709551615")), UINT64_MAX);
  // A negative number must fail, not wrap around to a huge unsigned one.
  EXPECT_THROW(decode<std::uint64_t>(parse("-1")), DecodingError);
}

TEST(JsonCoding, UuidKeyedMapsAreFlatArrays) {
  auto a = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
  auto b = *Uuid::parse("00000000-0000-0000-0000-00000000000B");
  std::map<Uuid, int> m{{a, 1}, {b, 2}};
  EXPECT_EQ(dumpCompact(encode(m)),
            R"(["00000000-0000-0000-0000-00000000000A",1,"00000000-0000-0000-0000-00000000000B",2])");
  EXPECT_EQ(dumpCompact(encode(std::map<Uuid, int>{})), "[]");

  // Both spellings are the same UUID, so the four elements collapse into one entry.
  auto dup = decode<std::map<Uuid, int>>(
      parse(R"(["00000000-0000-0000-0000-00000000000a",1,"00000000-0000-0000-0000-00000000000A",7])"));
  ASSERT_EQ(dup.size(), 1u);
  EXPECT_EQ(dup.at(a), 7);  // the later duplicate wins

  try {
    decode<std::map<Uuid, int>>(parse(R"(["00000000-0000-0000-0000-00000000000A",1,"x"])"), "maps");
    FAIL() << "odd length must fail";
  } catch (const DecodingError& e) {
    EXPECT_EQ(e.path(), "maps");
  }
}

TEST(JsonCoding, IntegerKeyedMapsAreObjectsWithDecimalKeys) {
  std::map<int, std::string> m{{2, "b"}, {10, "j"}};
  EXPECT_EQ(dumpCompact(encode(m)), R"({"2":"b","10":"j"})");
  EXPECT_EQ(decode<decltype(m)>(parse(R"({"10":"j","2":"b"})")), m);
  // Keys must be plain decimal text: a plus sign, surrounding blanks and an empty key are refused.
  // A leading minus is valid, as the next check shows.
  for (const char* bad : {R"({"two":"b"})", R"({"+2":"b"})", R"({" 2":"b"})", R"({"2 ":"b"})", R"({"":"b"})"})
    EXPECT_THROW(decode<decltype(m)>(parse(bad)), DecodingError) << bad;
  EXPECT_EQ((decode<std::map<int, int>>(parse(R"({"-3":1})")).at(-3)), 1);
}

TEST(JsonCoding, InvalidTextIsADecodingErrorThatNeverQuotesTheText) {
  try {
    parse(R"({"token":"hunter2; x" oops})");
    FAIL() << "must not parse";
  } catch (const DecodingError& e) {
    std::string what = e.what();
    EXPECT_EQ(what.find("hunter2"), std::string::npos) << what;
    EXPECT_NE(what.find("not valid JSON"), std::string::npos) << what;
  }
}

TEST(JsonParsing, EveryFailureOfTheParserIsADecodingErrorThatQuotesNothing) {
  // Must end in an exception; parsing this recursively without a limit could exhaust the stack.
  std::string deep(100000, '[');
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"number above the double range", R"({"a":1e999})"},
      {"negative number above the double range", "[-1e999]"},
      {"nested a hundred thousand deep", deep},
      {"nested one level too deep", std::string(kMaxNesting + 1, '[') + std::string(kMaxNesting + 1, ']')},
      // Without a closing "; expected" of the parser's own, the excerpt's was taken for it.
      {"excerpt that imitates the parser", R"("hunter2; expected hunter3)"},
      {"excerpt before a real expected token", R"({"k" "hunter2; expected x"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parse(c.text);
      // ADD_FAILURE lets the remaining rows run, where FAIL would leave the test at once.
      ADD_FAILURE() << "parsed";
    } catch (const DecodingError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.find("hunter"), std::string::npos) << what;
      // Covers the two number rows, whose input holds no "hunter" to look for.
      EXPECT_EQ(what.find("999"), std::string::npos) << what;
    }
  }
}

TEST(JsonParsing, NestingUpToTheLimitIsAcceptedAndBracketsInTextsDoNotCount) {
  std::string text = std::string(kMaxNesting, '[') + std::string(kMaxNesting, ']');
  EXPECT_NO_THROW(parse(text));
  EXPECT_EQ(parse(R"(["[[[[", "{{{{"])").size(), 2u);
  // An escaped quote does not end a text, but the quote after an escaped backslash does. A scanner
  // that mixes these up would count the brackets wrongly.
  EXPECT_EQ(parse(R"(["\"[[", "\\"])").size(), 2u);
}

TEST(JsonStorable, RefusesWhatCannotBeWrittenFaithfullyNamingTheKeyPath) {
  Json deep = Json::array();
  // Starts from one empty array and wraps it kMaxNesting times, so the value is one level deeper
  // than the limit even before the object around it.
  for (std::size_t i = 0; i < kMaxNesting; ++i) deep = Json::array({deep});
  struct Case {
    const char* name;
    Json value;
    std::string expected;  // part of the message
  } cases[] = {
      {"text", Json{{"folders", Json::array({"/home/ann/ok", "/home/ann/caf\xe9"})}},
       "x.folders[1]: text is not valid UTF-8"},
      {"key", Json{{"a", Json{{"caf\xe9", 1}}}}, "x.a: a key is not valid UTF-8"},
      {"nesting", Json{{"deep", deep}}, "nested deeper than 256 levels"},
  };
  // The byte E9 on its own is an incomplete UTF-8 sequence. For a bad text the path leads to the
  // element, for a bad key only to the object that holds it, since the key itself cannot be
  // printed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      requireStorable(c.value, "x");
      ADD_FAILURE() << "accepted";
    } catch (const DecodingError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  EXPECT_NO_THROW(requireStorable(Json{{"name", "Café ☕"}, {"deep", Json::array({Json::array()})}}, "x"));
}

}  // namespace
}  // namespace lw::json

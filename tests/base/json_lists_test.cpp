// Lists decoded element by element give what the whole-text decode gives, errors included.

#include "base/json_lists.h"

#include <gtest/gtest.h>

namespace lw::json {
namespace {

template <class Decode>
std::string listDecodeOutcome(Decode decode) {
  try {
    return "ok " + dumpCompact(encode(decode()));
  } catch (const DecodingError& e) {
    return std::string("error ") + e.what();
  }
}

TEST(JsonLists, ElementByElementDecodesAsTheWholeTextDoes) {
  const std::string deep = std::string(kMaxNesting, '[') + std::string(kMaxNesting, ']');
  for (const std::string& text :
       std::vector<std::string>{"[]", " [ ] ", "[1, 2 ,3]", "[\"a,]\\\"[\", 4]", "[1,]", "[,1]", "[1] x", "[1",
                                "[{\"a\": [1, 2]}, 3]", "{\"a\": 1}", "", "[\"x\"]", "[1]]", deep, "[" + deep + "]",
                                // What an element parsed alone would take for the end of its text or
                                // skip at its start, and closers that do not match.
                                std::string("[1\0 2]", 6), std::string("[1]\0", 4), std::string("[1, \"a\0\"]", 9),
                                "[}", "[1}", "[[1}]", "[{\"a\":1]]",
                                "[1, \xEF\xBB\xBF"
                                "2]",
                                "\xEF\xBB\xBF[1]", "[\"\xEF\xBB\xBF\", 2]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(listDecodeOutcome([&] { return decodeListText<std::int64_t>(text, "list"); }),
              listDecodeOutcome([&] { return decodeText<std::vector<std::int64_t>>(text, "list"); }));
  }
  const std::string id = "\"6A3C1B4E-0000-4000-8000-000000000001\"";
  for (const std::string& text :
       std::vector<std::string>{"[]", "[" + id + ", 1]", "[" + id + ", 1, " + id + ", 2]", "[" + id + "]",
                                "[\"not an id\", 1]", "[" + id + ", \"x\"]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(listDecodeOutcome([&] { return decodeUuidMapText<std::int64_t>(text, "map"); }),
              listDecodeOutcome([&] { return decodeText<std::map<Uuid, std::int64_t>>(text, "map"); }));
  }
}

}  // namespace
}  // namespace lw::json

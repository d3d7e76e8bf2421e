/*
 * Tests the framing of messages on a byte stream: a four-byte length, then that many bytes of JSON
 * text. Reading is driven by small functions that hand out prepared bytes in pieces or fail, and
 * sending by functions that record each write, so no real pipe is needed.
 */
#include "host/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

namespace lwhost {
namespace {

// Copies the length in the machine's own byte order, as the framing expects it.
std::string prefix(std::uint32_t length) {
  std::string out(sizeof length, '\0');
  std::memcpy(out.data(), &length, sizeof length);
  return out;
}

// Hands out the bytes at most `chunk` at a time, then reports end of input.
ReadFn chunkedReader(std::string bytes, std::size_t chunk) {
  // The position is shared, so copies of the reader go on from the same place and successive
  // messages can be read from it.
  auto state = std::make_shared<std::pair<std::string, std::size_t>>(std::move(bytes), 0);
  return [state, chunk](char* buf, std::size_t n) -> long {
    auto& [data, at] = *state;
    // At the end of the data this is 0, which the caller takes as end of input.
    std::size_t take = std::min({n, chunk, data.size() - at});
    std::memcpy(buf, data.data() + at, take);
    at += take;
    return static_cast<long>(take);
  };
}

TEST(Framing, LengthLimits) {
  struct Case {
    const char* name;
    std::uint32_t length;
    bool read;
  };
  const std::vector<Case> cases = {
      {"zero ends the stream", 0, false},
      {"one byte", 1, true},
      {"exactly the limit", kMaxMessageBytes, true},
      {"one past the limit", kMaxMessageBytes + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The body has its full length even past the limit, so a refusal comes from the length and not
    // from missing bytes.
    std::string body(c.length, 'x');
    auto got = readMessage(chunkedReader(prefix(c.length) + body, 65536));
    ASSERT_EQ(got.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(*got, body);
    }
  }
}

TEST(Framing, AssemblesSplitReadsAndReadsMessagesInOrder) {
  std::string first = R"({"type":"hello","version":1})";
  std::string second = R"({"type":"capture"})";
  // One byte per read splits even the length into four reads.
  auto read = chunkedReader(prefix(first.size()) + first + prefix(second.size()) + second, 1);
  EXPECT_EQ(readMessage(read), first);
  EXPECT_EQ(readMessage(read), second);
  EXPECT_FALSE(readMessage(read)) << "end of input";
}

TEST(Framing, EndOfInputInsideAFrameEndsTheStream) {
  std::string body = R"({"type":"hello"})";
  EXPECT_FALSE(readMessage(chunkedReader(prefix(body.size()).substr(0, 3), 1))) << "inside the length";
  EXPECT_FALSE(readMessage(chunkedReader(prefix(body.size()) + body.substr(0, 5), 2))) << "inside the body";
  EXPECT_FALSE(readMessage([](char*, std::size_t) -> long { return -1; })) << "a failed read";
  // Zero bytes succeed with an empty string, although this reader would fail if asked.
  EXPECT_EQ(readExact([](char*, std::size_t) -> long { return -1; }, 0), std::string()) << "nothing to read";
}

TEST(Framing, SendsLengthThenTextAsTwoWrites) {
  std::vector<std::string> writes;
  WriteFn write = [&](const char* data, std::size_t n) {
    writes.emplace_back(data, n);
    return true;
  };
  ASSERT_TRUE(sendMessage(write, nlohmann::json{{"type", "capture"}, {"id", "A"}}));
  ASSERT_EQ(writes.size(), 2u);
  // The JSON library sorts object keys, so id comes before type whatever the order given.
  EXPECT_EQ(writes[1], R"({"id":"A","type":"capture"})");
  EXPECT_EQ(writes[0], prefix(writes[1].size()));

  writes.clear();
  WriteFn broken = [&](const char* data, std::size_t n) {
    writes.emplace_back(data, n);
    return false;
  };
  // The length write is recorded and then fails, so the text must not follow.
  EXPECT_FALSE(sendMessage(broken, nlohmann::json{{"type", "capture"}}));
  EXPECT_EQ(writes.size(), 1u) << "no text after a failed length";
}

}  // namespace
}  // namespace lwhost

#pragma once
// Native-messaging framing: a 4-byte length in native byte order, then that many bytes of JSON.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lwhost {

constexpr std::uint32_t kMaxMessageBytes = 1048576;
// Deeper JSON is refused: copying and writing a value recurse once per level.
constexpr std::size_t kMaxNesting = 256;

// Reads at most n bytes into buf: the count read, 0 at end of input, negative on failure.
using ReadFn = std::function<long(char* buf, std::size_t n)>;
// Writes every byte or fails.
using WriteFn = std::function<bool(const char* data, std::size_t n)>;

ReadFn fileDescriptorReader(int fd);
WriteFn fileDescriptorWriter(int fd);

// Exactly n bytes, gathered over as many reads as it takes; nothing when input fails or ends first.
std::optional<std::string> readExact(const ReadFn& read, std::size_t n);

// The body of the next message; nothing when input ends or fails, or the length is 0 or above
// kMaxMessageBytes. The stream cannot be resynchronised after that, so the caller stops.
std::optional<std::string> readMessage(const ReadFn& read);

// The text's JSON object; nothing when the text is not JSON, is not an object or nests deeper than
// kMaxNesting.
std::optional<nlohmann::json> parseObject(std::string_view text);

// The length and the text go out as two writes; the text only when the length went out.
bool sendMessage(const WriteFn& write, const nlohmann::json& message);

}  // namespace lwhost

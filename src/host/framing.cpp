/*
 * Turns a byte stream into length-prefixed JSON messages and back. Reading goes from a ReadFn
 * through readExact() to readMessage(), whose body the caller passes to parseObject(); sending
 * goes through sendMessage() to a WriteFn. The functions keep no state between calls, so the
 * position in the stream is the only thing that tells where a message starts.
 */
#include "host/framing.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace lwhost {

ReadFn fileDescriptorReader(int fd) {
  return [fd](char* buf, std::size_t n) -> long {
    for (;;) {
      ssize_t got = ::read(fd, buf, n);
      if (got < 0 && errno == EINTR) continue;
      return static_cast<long>(got);
    }
  };
}

WriteFn fileDescriptorWriter(int fd) {
  return [fd](const char* data, std::size_t n) {
    while (n > 0) {
      ssize_t put = ::write(fd, data, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += put;
      n -= static_cast<std::size_t>(put);
    }
    return true;
  };
}

std::optional<std::string> readExact(const ReadFn& read, std::size_t n) {
  std::string out;
  if (n == 0) return out;
  out.resize(n);
  std::size_t have = 0;
  while (have < n) {
    // A pipe may deliver less than was asked for, so each read continues behind the bytes already
    // gathered.
    long got = read(out.data() + have, n - have);
    if (got <= 0) return std::nullopt;
    have += static_cast<std::size_t>(got);
  }
  return out;
}

std::optional<std::string> readMessage(const ReadFn& read) {
  auto prefix = readExact(read, sizeof(std::uint32_t));
  if (!prefix) return std::nullopt;
  std::uint32_t length = 0;
  std::memcpy(&length, prefix->data(), sizeof length);
  // The limit is tested before the body is read because readExact() allocates the full length up
  // front.
  if (length == 0 || length > kMaxMessageBytes) return std::nullopt;
  return readExact(read, length);
}

namespace {
// Whether no array or object opens deeper than `limit`; the parser judges everything else.
bool nestingWithin(std::string_view text, std::size_t limit) {
  // Brackets inside strings do not count, and a backslash skips the next character so that an
  // escaped quote does not end the string. With a limit of 1, "[[" fails at the second bracket.
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}
}  // namespace

std::optional<nlohmann::json> parseObject(std::string_view text) {
  if (!nestingWithin(text, kMaxNesting)) return std::nullopt;
  // The last argument turns exceptions off: a syntax error yields a discarded value, tested next.
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

bool sendMessage(const WriteFn& write, const nlohmann::json& message) {
  std::string text;
  // Text that cannot be serialised fails before the prefix is written, so the stream stays
  // aligned.
  try {
    text = message.dump();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  auto length = static_cast<std::uint32_t>(text.size());
  char prefix[sizeof length];
  std::memcpy(prefix, &length, sizeof length);
  if (!write(prefix, sizeof prefix)) return false;
  return write(text.data(), text.size());
}

}  // namespace lwhost

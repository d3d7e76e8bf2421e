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
  if (length == 0 || length > kMaxMessageBytes) return std::nullopt;
  return readExact(read, length);
}

bool sendMessage(const WriteFn& write, const nlohmann::json& message) {
  std::string text;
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

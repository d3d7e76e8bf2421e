#include "platform/system/host_name.h"

#include <unistd.h>

#include <array>
#include <cstring>

namespace lw::platform {

std::optional<std::string> hostName() {
  std::array<char, 1025> buffer{};
  if (::gethostname(buffer.data(), buffer.size()) != 0) return std::nullopt;
  // A name that fills the buffer is not terminated: stop at its end.
  return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

}  // namespace lw::platform

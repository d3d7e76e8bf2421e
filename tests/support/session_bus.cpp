/*
 * Runs a dbus-daemon on a socket in a temporary folder and can point the process's environment at
 * it. The constructor writes the config and starts the daemon without waiting, so ready must
 * succeed before a client connects. useAsSessionBus saves the variable it replaces, and the
 * destructor puts it back. daemon_ is declared after dir_, so the daemon is ended before the
 * folder object is destroyed.
 */
#include "support/session_bus.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace lw::testing {

namespace {

// True when something listens on the socket at `path`: the daemon binds before it listens, so the
// file alone does not say the bus is up.
bool accepts(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating null: with the 108 bytes Linux gives sun_path, 107
  // characters is the longest that fits strcpy.
  if (path.native().size() >= sizeof(address.sun_path)) return false;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus(const std::filesystem::path& serviceFolder) {
  const auto socket = dir_.path() / "bus";
  address_ = "unix:path=" + socket.string();
  std::string config =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n  <include>" LARCHWISE_SESSION_BUS_CONFIG "</include>\n";
  if (!serviceFolder.empty()) config += "  <servicedir>" + serviceFolder.string() + "</servicedir>\n";
  config += "</busconfig>\n";
  const auto configFile = dir_.path() / "bus.conf";
  if (!files::writeAtomically(configFile, config)) throw std::runtime_error("cannot write " + configFile.string());
  // With --nofork the daemon stays the direct child, so daemon_ watches and ends the right
  // process.
  daemon_.emplace(std::vector<std::string>{"dbus-daemon", "--config-file=" + configFile.string(), "--nofork",
                                           "--address=" + address_});
}

PrivateSessionBus::~PrivateSessionBus() {
  if (replacedAddress_) {
    if (previousAddress_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

bool PrivateSessionBus::ready(std::chrono::milliseconds limit) {
  const auto socket = dir_.path() / "bus";
  // A daemon that exits early ends the wait at once; the second running() then turns that into
  // false.
  return waitFor([&] { return !daemon_->running() || accepts(socket); }, limit) && daemon_->running();
}

void PrivateSessionBus::useAsSessionBus() {
  // Only the first call saves the old value; a later one would save this bus's own address. An
  // empty previousAddress_ means the variable was unset.
  if (!replacedAddress_) {
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previousAddress_ = previous;
    replacedAddress_ = true;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

}  // namespace lw::testing

#pragma once
// A session bus of a test's own. Its config reads none of the machine's service folders or extra
// config (tests/support/session-bus.conf): no installed program (a file manager, a browser, a
// settings daemon) is ever started on it or answers on it, only what the test itself offers.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "base/files.h"
#include "support/process.h"

namespace lw::testing {

class PrivateSessionBus {
 public:
  // `serviceFolder`, when given, is the one folder of .service files the bus may start.
  explicit PrivateSessionBus(const std::filesystem::path& serviceFolder = {});
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }
  // Waits until the bus accepts a connection.
  bool ready(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Makes it the process's session bus (DBUS_SESSION_BUS_ADDRESS) until this object goes away.
  void useAsSessionBus();

 private:
  files::TemporaryDirectory dir_{"larchwise-bus"};
  std::string address_;
  std::optional<ChildProcess> daemon_;
  std::optional<std::string> previousAddress_;
  bool replacedAddress_ = false;
};

}  // namespace lw::testing

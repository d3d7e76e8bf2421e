#pragma once
// Wake from sleep as logind announces it: the system bus signal PrepareForSleep(false) of
// org.freedesktop.login1.Manager. Needs a running Qt event loop; callbacks run on its thread.

#include <memory>
#include <string>

#include "platform/power/wake_notifier.h"

namespace lw::platform::linux_power {

class LogindWakeNotifier final : public WakeNotifier {
 public:
  // Listens on the system bus, or on the bus at `busAddress` when one is given (tests).
  // Without a bus it logs why and never wakes anyone.
  explicit LogindWakeNotifier(const std::string& busAddress = {});
  ~LogindWakeNotifier() override;
  LogindWakeNotifier(const LogindWakeNotifier&) = delete;
  LogindWakeNotifier& operator=(const LogindWakeNotifier&) = delete;

  Subscription observeWake(std::function<void()> callback) override;
  bool isListening() const { return listening_; }

 private:
  class Receiver;
  ObserverList<> observers_;
  std::unique_ptr<Receiver> receiver_;
  std::string connectionName_;
  bool listening_ = false;
};

}  // namespace lw::platform::linux_power

#pragma once
// In-process named notifications ("BrowserProfilesMayHaveChanged", ...), delivered synchronously
// on the posting thread to the observers of that name.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "base/json_fwd.h"
#include "base/observers.h"

namespace lw {

class NotificationCenter {
 public:
  using Payload = json::Json;

  [[nodiscard]] Subscription addObserver(const std::string& name, std::function<void(const Payload&)> callback);
  void post(const std::string& name, const Payload& payload);
  void post(const std::string& name);  // with an empty object

 private:
  ObserverList<const Payload&>& listFor(const std::string& name);

  std::mutex mutex_;
  std::map<std::string, ObserverList<const Payload&>> lists_;
};

}  // namespace lw

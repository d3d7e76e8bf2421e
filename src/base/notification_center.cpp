/*
 * Keeps one observer list per name, created when that name is first observed or posted. The mutex
 * covers just the lookup, so callbacks run without it and may post or subscribe again.
 */
#include "base/notification_center.h"

#include "base/json.h"

namespace lw {

ObserverList<const NotificationCenter::Payload&>& NotificationCenter::listFor(const std::string& name) {
  std::lock_guard lock(mutex_);
  return lists_[name];  // std::map never moves its elements
}

Subscription NotificationCenter::addObserver(const std::string& name, std::function<void(const Payload&)> callback) {
  return listFor(name).add(std::move(callback));
}

void NotificationCenter::post(const std::string& name, const Payload& payload) { listFor(name).notify(payload); }

void NotificationCenter::post(const std::string& name) { post(name, Payload::object()); }

}  // namespace lw

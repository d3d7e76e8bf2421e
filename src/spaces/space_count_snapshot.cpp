/*
 * Keeps the number of Desktops per display and notifies when it changes. Each refresh reads the
 * whole list anew; one runs during construction, and later ones are posted to the main thread by
 * the Desktop, display and activation triggers.
 */
#include "spaces/space_count_snapshot.h"

#include "base/executor.h"
#include "base/log.h"
#include "platform/desktops/desktop_system.h"
#include "spaces/live_list_reading.h"
#include "spaces/monitor_manager.h"

namespace lw {

SpaceCountSnapshot::SpaceCountSnapshot(ServiceAction service) : service_(std::move(service)) { refresh(); }

SpaceCountSnapshot::SpaceCountSnapshot(ServiceAction service, Triggers triggers)
    : SpaceCountSnapshot(std::move(service)) {
  std::weak_ptr<int> alive = alive_;
  Executor& main = triggers.main;
  // Desktop changes arrive on the layer's watcher thread: every trigger hops to the main thread.
  auto trigger = [this, alive, &main] {
    // A task already posted can outlive the cancelled observers, so it checks `alive` before
    // touching `this`.
    main.post([this, alive] {
      if (alive.lock()) refresh();
    });
  };
  if (triggers.desktops) observers_.push_back(triggers.desktops->observeChanges(trigger));
  if (triggers.monitors) observers_.push_back(triggers.monitors->observeDisplays(trigger));
  if (triggers.observeActivation) observers_.push_back(triggers.observeActivation(trigger));
}

SpaceCountSnapshot::~SpaceCountSnapshot() {
  for (auto& observer : observers_) observer.cancel();
}

void SpaceCountSnapshot::refresh() {
  auto list = service_().copyManagedDisplaySpaces();
  if (!list) {
    // Logs once per outage; the next successful reading arms the message again.
    if (!listUnavailableLogged_)
      log::event("\u26A0\uFE0F", "SPACES", "Desktop list unavailable (no EWMH window manager): Space choosers hidden");
    listUnavailableLogged_ = true;
  } else {
    listUnavailableLogged_ = false;
  }
  // A missing list counts as no displays, so losing it clears the earlier counts and notifies too.
  Counts counts = list ? countsFromManagedSpaces(*list) : Counts{};
  if (counts == counts_) return;
  counts_ = std::move(counts);
  published_.notify();
}

SpaceCountSnapshot::Counts SpaceCountSnapshot::countsFromManagedSpaces(const ManagedDisplaySpaces& list) {
  Counts counts;
  for (const auto& entry : list) {
    auto display = live_list::asString(live_list::member(entry, spaces_keys::kDisplayIdentifier));
    const json::Json* spaces = live_list::spacesArray(entry, spaces_keys::kSpaces);
    if (!display || !spaces) continue;
    // `emplace` keeps the first count when a display is listed twice.
    counts.emplace(*display, static_cast<int>(spaces->size()));
  }
  return counts;
}

std::optional<int> SpaceCountSnapshot::countFor(const Counts& counts, const std::optional<DisplayIdentifier>& display) {
  if (!display) return std::nullopt;
  if (auto it = counts.find(*display); it != counts.end()) return it->second;
  // A lone entry answers for a display it does not name: with one entry of 4, an unknown
  // identifier gets 4; with two entries it gets none.
  if (counts.size() == 1) return counts.begin()->second;
  return std::nullopt;
}

}  // namespace lw

/*
 * Resolves one Desktop ordinal into a queue of switches and works through it one answer at a time.
 * restoreSpaces settles every target up front, first against the parsed live list with the stored
 * binding and identifier, then through a map rebuilt by refreshedSpaceMap, so the caller's maps
 * are final before the first switch is requested. switchNext then hands a shared PendingSwitches
 * from one answer to the next until the queue is used up and `done` is posted. The alive_ token
 * tells a late answer that the restorer is gone.
 */
#include "spaces/space_restorer.h"

#include <memory>
#include <string>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "spaces/live_list_reading.h"
#include "spaces/space_target_resolver.h"
#include "sync/sync_log_buffer.h"

namespace lw {

SpaceRestorer::SpaceRestorer(SpacesService& service, SyncLogBuffer& log, Clock& clock, Executor& main)
    : service_(service), log_(log), clock_(clock), main_(main) {}

void SpaceRestorer::restoreSpaces(int spaceIndex, const std::vector<SpaceLayout>& layouts,
                                  std::map<DisplayIdentifier, DeviceSpaceMap>& maps, std::function<void()> done) {
  std::vector<const SpaceLayout*> selected;
  for (const auto& layout : layouts)
    if (layout.spaceIndex == spaceIndex) selected.push_back(&layout);
  // Here `done` runs inside this call, while on every other path it is posted to the main
  // executor.
  if (selected.empty()) {
    if (done) done();
    return;
  }

  // An unreadable list becomes an empty one. No display then finds live Desktops, and each layout
  // goes to the rebuild below, which reads the list again.
  auto live =
      SpaceTargetResolver::parseLiveSpaces(service_.copyManagedDisplaySpaces().value_or(ManagedDisplaySpaces{}));
  // The switches are made one after the other, each once the one before has been answered (Desktops
  // may be shared by displays).
  if (!done) done = [] {};
  auto pending = std::make_shared<PendingSwitches>();
  pending->done = std::move(done);

  for (const SpaceLayout* layout : selected) {
    const DisplayIdentifier& display = layout->displayIdentity;
    auto existingIt = maps.find(display);
    const DeviceSpaceMap* existing = existingIt == maps.end() ? nullptr : &existingIt->second;

    if (auto* liveSpaces = SpaceTargetResolver::liveSpacesOf(live, display)) {
      std::optional<SpaceBinding> binding;
      std::optional<SpaceID> storedID;
      if (existing) {
        if (auto b = existing->bindings.find(spaceIndex); b != existing->bindings.end()) {
          // This is a copy, so lowering its source below leaves the binding stored in `maps` as it
          // was.
          binding = b->second;
          // The workspace's layout changed since the binding was made: trust it less.
          if (existing->layoutFingerprint != SpaceTargetResolver::layoutFingerprint(layouts, display))
            binding->source = SpaceBindingSource::inferred;
        }
        if (auto s = existing->spaceIDsByIndex.find(spaceIndex); s != existing->spaceIDsByIndex.end())
          storedID = s->second;
      }
      auto resolved = SpaceTargetResolver::resolveTarget(spaceIndex, binding, *liveSpaces, storedID);
      if (resolved && resolved->id64 != kNoSpace) {
        pending->queue.push_back({display, spaceIndex, resolved->id64});
        continue;
      }
    }

    // Reached when no live list serves the display or nothing in it resolved. The rebuild can
    // still succeed, because it needs only an identifier and asks the service for the type, while
    // parseLiveSpaces drops Desktops without a UUID or type.
    auto fresh = refreshedSpaceMap(display, existing);
    std::optional<SpaceID> target;
    if (fresh)
      if (auto s = fresh->spaceIDsByIndex.find(spaceIndex); s != fresh->spaceIDsByIndex.end() && s->second != kNoSpace)
        target = s->second;
    if (!target) {
      log_.append("SpaceRestorer: could not resolve spaceIndex " + std::to_string(spaceIndex) + " on display " +
                      display + " \u2014 skipping",
                  SyncLogEntry::Level::warning);
      continue;
    }
    // Stored only once a target is known, so a failed rebuild leaves the old map in place. The
    // target was copied out before the map is moved from.
    maps.insert_or_assign(display, std::move(*fresh));
    pending->queue.push_back({display, spaceIndex, *target});
  }
  // The queue may be empty here if every layout was skipped; switchNext then goes straight to
  // posting `done`.
  switchNext(pending);
}

void SpaceRestorer::switchNext(const std::shared_ptr<PendingSwitches>& pending) {
  if (pending->next == pending->queue.size()) {
    main_.post(std::move(pending->done));
    return;
  }
  // The entry is copied and the index advanced before the request, so the call made from the
  // answer picks up the following entry.
  Switch next = pending->queue[pending->next++];
  const DisplayIdentifier& display = next.display;
  SpaceID target = next.target;
  int spaceIndex = next.spaceIndex;
  // The window manager's answer arrives on the main executor; nothing waits for it.
  std::weak_ptr<int> alive = alive_;
  service_.setCurrentSpaceAsync(
      display, target, main_, [this, alive, display, spaceIndex, target, pending](bool switched) {
        // Must come before any member is used. When the restorer is gone, the remaining switches
        // and `done` are dropped with `pending`.
        if (!alive.lock()) return;
        // Only a switch that reads back is reported as done.
        SpaceID now = service_.currentSpace(display);
        std::string what = "display " + display + " \u2192 space index " + std::to_string(spaceIndex) + " (id " +
                           std::to_string(target) + ")";
        if (switched && now == target) {
          log_.append("SpaceRestorer: switched " + what, SyncLogEntry::Level::info);
        } else {
          log_.append(
              "SpaceRestorer: switch of " + what + " did not happen (current space id " + std::to_string(now) + ")",
              SyncLogEntry::Level::warning);
        }
        // A failed switch is only logged. The queue goes on to the next display, so one failure
        // does not hold back the others or `done`.
        switchNext(pending);
      });
}

std::optional<DeviceSpaceMap> SpaceRestorer::refreshedSpaceMap(const DisplayIdentifier& display,
                                                               const DeviceSpaceMap* existing) {
  auto fresh = freshSpaceMap(display);
  if (!fresh) return std::nullopt;
  if (existing) {
    // freshSpaceMap leaves bindings and fingerprint empty. Without this copy, restoreSpaces would
    // overwrite the stored map with one that has lost them.
    fresh->bindings = existing->bindings;
    fresh->layoutFingerprint = existing->layoutFingerprint;
  }
  return fresh;
}

std::optional<DeviceSpaceMap> SpaceRestorer::freshSpaceMap(const DisplayIdentifier& display) {
  auto list = service_.copyManagedDisplaySpaces();
  if (!list) return std::nullopt;
  const json::Json* spaces = nullptr;
  for (const auto& entry : *list) {
    if (live_list::asString(live_list::member(entry, spaces_keys::kDisplayIdentifier)) != display) continue;
    // A matching entry without a readable array does not end the search; a later entry for the
    // same display may still serve.
    if ((spaces = live_list::spacesArray(entry, spaces_keys::kSpaces))) break;
  }
  // One list shared by every monitor serves any display identity.
  if (!spaces && list->size() == 1 && !display.empty())
    spaces = live_list::spacesArray(list->front(), spaces_keys::kSpaces);
  if (!spaces) return std::nullopt;

  DeviceSpaceMap map;
  map.displayUUID = display;
  int k = 0;
  for (const auto& space : *spaces) {
    auto id = live_list::asUInt64(live_list::member(space, spaces_keys::kManagedSpaceID));
    if (!id) id = live_list::asUInt64(live_list::member(space, spaces_keys::kId64));
    if (!id || *id == kNoSpace) continue;
    if (service_.spaceType(*id) != kUserSpaceType) continue;
    // The number grows only for Desktops that pass the checks above, so ordinals have no gaps:
    // user Desktop 5, an entry without identifier, then user Desktop 9 give 1 → 5 and 2 → 9.
    map.spaceIDsByIndex[++k] = *id;
  }
  // A display without user Desktops gives no map at all, so an empty one never replaces a stored
  // map.
  if (k == 0) return std::nullopt;
  map.lastValidatedAt = clock_.now();
  map.lastSeenSpaceCount = k;
  return map;
}

}  // namespace lw

#pragma once
// The in-memory log of the newest sync events (and of the Desktop restore, which shares it).
// Each append also prints one line. Main thread only: it has no lock of its own.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/observers.h"
#include "base/uuid.h"

namespace lw {

class Clock;

struct SyncLogEntry {
  enum class Level { info, warning, error };

  Uuid id;
  Date date;
  std::string message;
  Level level = Level::info;

  bool operator==(const SyncLogEntry&) const = default;

  static std::string_view rawValue(Level level);  // "info", "warning", "error"
  static std::string_view symbol(Level level);    // the console emoji of the level
};

class SyncLogBuffer {
 public:
  static constexpr std::size_t capacity = 300;

  explicit SyncLogBuffer(Clock& clock) : clock_(clock) {}

  // Oldest first.
  const std::vector<SyncLogEntry>& entries() const { return entries_; }
  // Fires after every change of entries().
  ObserverList<>& entriesChanged() { return entriesChanged_; }

  // Keeps the newest `capacity` entries and prints "<symbol> [Sync] <message>".
  void append(std::string message, SyncLogEntry::Level level);

  // One line per entry, oldest first: "<date> [<level>] <message>", joined by line feeds with none
  // after the last. The date text comes from `formatDate` (the user's locale, in the app).
  std::string exportText(const std::function<std::string(Date)>& formatDate) const;

 private:
  Clock& clock_;
  std::vector<SyncLogEntry> entries_;
  ObserverList<> entriesChanged_;
};

}  // namespace lw

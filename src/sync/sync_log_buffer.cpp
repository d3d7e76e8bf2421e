/*
 * Keeps the newest 300 sync log entries in memory and writes them out as text. Each append stores
 * an entry, drops the oldest beyond capacity, prints a console line and only then notifies
 * observers, who therefore see the trimmed list.
 */
#include "sync/sync_log_buffer.h"

#include "base/clock.h"
#include "base/log.h"

namespace lw {

std::string_view SyncLogEntry::rawValue(Level level) {
  switch (level) {
    case Level::info:
      return "info";
    case Level::warning:
      return "warning";
    case Level::error:
      return "error";
  }
  return "info";
}

std::string_view SyncLogEntry::symbol(Level level) {
  switch (level) {
    case Level::info:
      return "\u2139\uFE0F";
    case Level::warning:
      return "\u26A0\uFE0F";
    case Level::error:
      return "\u274C";
  }
  return "";
}

void SyncLogBuffer::append(std::string message, SyncLogEntry::Level level) {
  // Built before push_back, which moves message away.
  std::string line = std::string(SyncLogEntry::symbol(level)) + " [Sync] " + message;
  entries_.push_back(SyncLogEntry{Uuid::random(), clock_.now(), std::move(message), level});
  // With 301 entries the erase removes exactly one, the oldest at the front.
  if (entries_.size() > capacity)
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - capacity));
  log::line(line);
  entriesChanged_.notify();
}

std::string SyncLogBuffer::exportText(const std::function<std::string(Date)>& formatDate) const {
  std::string text;
  for (const auto& entry : entries_) {
    // Comparing addresses finds the first entry without an index; an empty buffer never enters the
    // loop, so front() is not called on it.
    if (&entry != &entries_.front()) text += '\n';
    text += formatDate(entry.date) + " [" + std::string(SyncLogEntry::rawValue(entry.level)) + "] " + entry.message;
  }
  return text;
}

}  // namespace lw

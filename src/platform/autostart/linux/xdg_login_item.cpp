/*
 * Keeps the login item as one desktop file in the autostart folder, and that file is the only
 * state. isEnabled() parses it afresh on each call, while setEnabled() writes it whole or removes
 * it.
 */
#include "platform/autostart/linux/xdg_login_item.h"

#include <string>
#include <system_error>

#include "base/files.h"
#include "platform/apps/desktop_entry.h"

namespace lw::platform {

namespace {
// Entries are a few hundred bytes; anything far larger is not ours to parse.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;
}  // namespace

XdgLoginItem::XdgLoginItem(std::filesystem::path configHome, std::filesystem::path executable)
    : entryPath_(std::move(configHome) / "autostart" / kEntryName), executable_(std::move(executable)) {}

bool XdgLoginItem::isEnabled() const {
  auto text = files::readWholeFile(entryPath_, kMaxEntryBytes);
  // A missing, unreadable or refused file simply counts as "off".
  if (!text) return false;
  auto entry = apps::parseDesktopEntry(text.value());
  return entry && !entry->hidden && entry->autostartEnabled;
}

Result<void> XdgLoginItem::setEnabled(bool enabled) {
  if (!enabled) {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so switching off twice succeeds both
    // times.
    std::filesystem::remove(entryPath_, ec);
    if (ec) return Error{"could not remove " + entryPath_.string() + ": " + ec.message(), ec.value()};
    return {};
  }
  // The session starts the entry from a working directory of its own, so a relative path could not
  // be relied on to lead back to this program. The check comes before any write and leaves an
  // existing entry untouched.
  if (!executable_.is_absolute())
    return Error{"the application's own path is unknown, so there is nothing to start at login"};
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Larchwise\n"
      "Comment=Start Larchwise automatically when you log in\n"
      "Exec=" +
      apps::quoteExecArgument(executable_.string()) +
      "\n"
      "Icon=larchwise\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  return files::writeAtomically(entryPath_, entry);
}

}  // namespace lw::platform

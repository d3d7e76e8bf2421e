#pragma once
// Launch at login through the freedesktop autostart folder: the entry
// $XDG_CONFIG_HOME/autostart/larchwise.desktop starts this executable when the session begins.

#include <filesystem>

#include "platform/autostart/login_item.h"

namespace lw::platform {

class XdgLoginItem final : public LoginItem {
 public:
  static constexpr const char* kEntryName = "larchwise.desktop";

  // `executable` is written as the entry's command; it must be absolute.
  XdgLoginItem(std::filesystem::path configHome, std::filesystem::path executable);

  // The entry exists, parses, and is neither hidden nor switched off by the session's own flag.
  bool isEnabled() const override;
  // On writes the entry atomically (replacing one the user switched off); off removes it.
  Result<void> setEnabled(bool enabled) override;

  const std::filesystem::path& entryPath() const { return entryPath_; }

 private:
  std::filesystem::path entryPath_;
  std::filesystem::path executable_;
};

}  // namespace lw::platform

#pragma once
// The one table between freedesktop application ids / executables and the application identities
// that the logic uses. An application's identity is its freedesktop id (the desktop-file id
// without ".desktop"), except for the well-known applications that the logic names by fixed
// identities, kept as the stored workspaces have them: the browsers, every file manager
// ("com.apple.finder") and the terminal ("com.apple.Terminal").
// Stored workspaces and constants keep working because every layer converts through this table.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lw::apps {

struct WellKnownApp {
  std::string_view appIdentity;
  // Freedesktop ids (without ".desktop"), most usual first.
  std::span<const std::string_view> appIds;
  // Absolute paths of the packaged executables, most usual first; launchers first, the real
  // binaries they start after them (so a running process matches too).
  std::span<const std::string_view> executables;
};

namespace app_identities {
inline constexpr std::string_view kFileManager = "com.apple.finder";
inline constexpr std::string_view kTerminal = "com.apple.Terminal";
inline constexpr std::string_view kFirefox = "org.mozilla.firefox";
inline constexpr std::string_view kChrome = "com.google.Chrome";
inline constexpr std::string_view kChromium = "org.chromium.Chromium";
inline constexpr std::string_view kBrave = "com.brave.Browser";
inline constexpr std::string_view kEdge = "com.microsoft.edgemac";
inline constexpr std::string_view kVivaldi = "com.vivaldi.Vivaldi";
inline constexpr std::string_view kOpera = "com.operasoftware.Opera";
}  // namespace app_identities

// Every row of the table.
std::span<const WellKnownApp> wellKnownApps();

// The row of a application identity; nothing for applications that are not well known.
const WellKnownApp* wellKnownApp(std::string_view appIdentity);

// The identity of the application with this freedesktop id ("firefox-esr" -> "org.mozilla.firefox",
// "org.gnome.Nautilus" -> "com.apple.finder"); any other id is its own identity. A trailing
// ".desktop" is ignored.
std::string appIdentityForAppId(std::string_view appId);

// The identity of a well-known application by its executable: an exact path of the table, or
// else the same file name. Nothing for other executables.
std::optional<std::string_view> appIdentityForExecutable(std::string_view executable);

}  // namespace lw::apps

/*
 * Converts freedesktop ids and executable paths to the application identities used elsewhere, with
 * one constant table behind each lookup. The arrays hold the ids and paths of one identity each,
 * and the rows of kTable only refer to them. Lookups scan the rows in order, compare
 * case-sensitively and stop at the first match. An unknown id comes back as itself, while an
 * unknown executable gives nothing.
 */
#include "platform/apps/app_identity.h"

#include <array>

namespace lw::apps {

namespace {

using namespace std::string_view_literals;
namespace ids = app_identities;

// Different file managers share one identity, so the conversion loses detail: "nemo" becomes the
// file manager identity, and going back yields this whole list. The sv suffix matters, since it
// makes the array hold string_view, which the spans of WellKnownApp need.
constexpr std::array kFileManagerIds{"org.gnome.Nautilus"sv,
                                     "nautilus"sv,
                                     "org.kde.dolphin"sv,
                                     "thunar"sv,
                                     "org.xfce.Thunar"sv,
                                     "nemo"sv,
                                     "caja"sv,
                                     "pcmanfm"sv,
                                     "pcmanfm-qt"sv};
constexpr std::array kFileManagerExecs{"/usr/bin/nautilus"sv,  "/usr/bin/dolphin"sv, "/usr/bin/thunar"sv,
                                       "/usr/bin/nemo"sv,      "/usr/bin/caja"sv,    "/usr/bin/pcmanfm"sv,
                                       "/usr/bin/pcmanfm-qt"sv};

constexpr std::array kTerminalIds{
    "org.gnome.Terminal"sv, "org.gnome.Console"sv, "org.kde.konsole"sv, "xfce4-terminal"sv, "org.xfce.terminal"sv,
    "mate-terminal"sv,      "lxterminal"sv,        "debian-xterm"sv,    "debian-uxterm"sv,  "xterm"sv};
// x-terminal-emulator is the Debian alternatives link to the chosen terminal.
// gnome-terminal-server is the process that owns GNOME Terminal's windows, so a running terminal
// is matched by it and not by its launcher.
constexpr std::array kTerminalExecs{"/usr/bin/x-terminal-emulator"sv,
                                    "/usr/bin/gnome-terminal"sv,
                                    "/usr/bin/kgx"sv,
                                    "/usr/bin/konsole"sv,
                                    "/usr/bin/xfce4-terminal"sv,
                                    "/usr/bin/mate-terminal"sv,
                                    "/usr/bin/lxterminal"sv,
                                    "/usr/bin/xterm"sv,
                                    "/usr/bin/uxterm"sv,
                                    "/usr/libexec/gnome-terminal-server"sv};

// Snap names its desktop files after the snap and the application, joined by an underscore, hence
// "firefox_firefox". The Chromium and Brave lists have such a form too.
constexpr std::array kFirefoxIds{"firefox"sv, "firefox-esr"sv, "org.mozilla.firefox"sv, "firefox_firefox"sv};
constexpr std::array kFirefoxExecs{"/usr/bin/firefox"sv, "/usr/bin/firefox-esr"sv, "/snap/bin/firefox"sv,
                                   "/usr/lib/firefox/firefox"sv, "/usr/lib/firefox-esr/firefox-esr"sv};

constexpr std::array kChromeIds{"google-chrome"sv, "com.google.Chrome"sv};
constexpr std::array kChromeExecs{"/usr/bin/google-chrome-stable"sv, "/usr/bin/google-chrome"sv,
                                  "/opt/google/chrome/chrome"sv};

constexpr std::array kChromiumIds{"chromium"sv, "chromium-browser"sv, "org.chromium.Chromium"sv, "chromium_chromium"sv};
constexpr std::array kChromiumExecs{"/usr/bin/chromium"sv, "/usr/bin/chromium-browser"sv, "/snap/bin/chromium"sv,
                                    "/usr/lib/chromium/chromium"sv};

constexpr std::array kBraveIds{"brave-browser"sv, "com.brave.Browser"sv, "brave_brave"sv};
constexpr std::array kBraveExecs{"/usr/bin/brave-browser-stable"sv, "/usr/bin/brave-browser"sv, "/snap/bin/brave"sv,
                                 "/opt/brave.com/brave/brave"sv};

// Neither id equals the identity of this row, "com.microsoft.edgemac", so without the table Edge
// would get a different identity from the stored one.
constexpr std::array kEdgeIds{"microsoft-edge"sv, "com.microsoft.Edge"sv};
constexpr std::array kEdgeExecs{"/usr/bin/microsoft-edge-stable"sv, "/usr/bin/microsoft-edge"sv,
                                "/opt/microsoft/msedge/msedge"sv};

constexpr std::array kVivaldiIds{"vivaldi-stable"sv, "com.vivaldi.Vivaldi"sv};
constexpr std::array kVivaldiExecs{"/usr/bin/vivaldi-stable"sv, "/usr/bin/vivaldi"sv, "/opt/vivaldi/vivaldi-bin"sv};

constexpr std::array kOperaIds{"opera"sv, "com.opera.Opera"sv};
constexpr std::array kOperaExecs{"/usr/bin/opera"sv, "/usr/lib/x86_64-linux-gnu/opera/opera"sv};

// The spans point into the arrays above, which have static storage, so rows can be handed out
// freely. No id or executable file name occurs in two rows at present; if one were added twice,
// the earlier row would win.
const std::array kTable{
    WellKnownApp{ids::kFileManager, kFileManagerIds, kFileManagerExecs},
    WellKnownApp{ids::kTerminal, kTerminalIds, kTerminalExecs},
    WellKnownApp{ids::kFirefox, kFirefoxIds, kFirefoxExecs},
    WellKnownApp{ids::kChrome, kChromeIds, kChromeExecs},
    WellKnownApp{ids::kBrave, kBraveIds, kBraveExecs},
    WellKnownApp{ids::kEdge, kEdgeIds, kEdgeExecs},
    WellKnownApp{ids::kVivaldi, kVivaldiIds, kVivaldiExecs},
    WellKnownApp{ids::kOpera, kOperaIds, kOperaExecs},
    WellKnownApp{ids::kChromium, kChromiumIds, kChromiumExecs},
};

// "/usr/bin/nemo" gives "nemo", a name without a slash is returned whole, and a path ending in a
// slash gives an empty view.
std::string_view fileName(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::span<const WellKnownApp> wellKnownApps() { return kTable; }

// The pointer refers to the constant table, so it stays valid for the life of the program.
const WellKnownApp* wellKnownApp(std::string_view appIdentity) {
  for (const auto& row : kTable)
    if (row.appIdentity == appIdentity) return &row;
  return nullptr;
}

std::string appIdentityForAppId(std::string_view appId) {
  // Shortens the local view only. "firefox_firefox.desktop" becomes "firefox_firefox" and maps to
  // "org.mozilla.firefox"; "gimp.desktop" matches no row and returns "gimp".
  if (appId.ends_with(".desktop")) appId.remove_suffix(std::string_view(".desktop").size());
  for (const auto& row : kTable)
    for (auto id : row.appIds)
      if (id == appId) return std::string(row.appIdentity);
  return std::string(appId);
}

// Works in two passes, so an exact path in any row beats a mere file name in an earlier one.
// "/opt/firefox/firefox" is not listed, but its name "firefox" matches in the second pass. The
// returned view points at constant text and does not depend on the argument.
std::optional<std::string_view> appIdentityForExecutable(std::string_view executable) {
  for (const auto& row : kTable)
    for (auto path : row.executables)
      if (path == executable) return row.appIdentity;
  auto name = fileName(executable);
  // Empty input and paths ending in a slash stop here, since they have no name to compare.
  if (name.empty()) return std::nullopt;
  for (const auto& row : kTable)
    for (auto path : row.executables)
      if (fileName(path) == name) return row.appIdentity;
  return std::nullopt;
}

}  // namespace lw::apps

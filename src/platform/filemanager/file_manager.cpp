/*
 * Builds the dbus-send and xdg-open argument vectors, reads dbus-send's printed replies, converts
 * between paths and file: URIs, and drops told folder windows that have no counterpart on screen.
 * The functions run no process and keep no state; the caller runs a command and hands the printed
 * text back. For open windows the path is parseOpenWindowsReply, then pathOfFileURI on each
 * location, then withoutClosedWindows on the result.
 */
#include "platform/filemanager/file_manager.h"

#include <cctype>
#include <set>

#include "platform/windows/window_system.h"

namespace lw {

namespace {
bool sameTitleIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}
}  // namespace

// Works in two passes. The first lets each told window claim one owner window by title; the second
// hands the unclaimed owner windows to the told windows that found no match. The order of the told
// windows is kept.
OpenFolderWindows withoutClosedWindows(const OpenFolderWindows& told,
                                       const std::vector<platform::WindowListEntry>& managed) {
  if (told.ownerPid <= 0) return told;
  std::vector<const platform::WindowListEntry*> owned;
  for (const auto& entry : managed)
    if (entry.ownerPid == told.ownerPid) owned.push_back(&entry);
  std::set<const platform::WindowListEntry*> taken;
  std::vector<bool> shown(told.windows.size(), false);
  for (std::size_t i = 0; i < told.windows.size(); ++i) {
    // A told window without folders has no title to look for, so it can stay only through the
    // second pass.
    if (told.windows[i].empty()) continue;
    const std::string title = told.windows[i].front().filename().string();
    for (const auto* entry : owned) {
      // An owner window can be claimed once, so two told windows on folders named Docs need two
      // windows titled that way to both stay.
      if (taken.contains(entry) || !sameTitleIgnoringAsciiCase(entry->title.value_or(""), title)) continue;
      taken.insert(entry);
      shown[i] = true;
      break;
    }
  }
  // With three owner windows and one claimed, two are left: the first two unmatched told windows
  // stay and a third is dropped.
  std::size_t otherwiseTitled = owned.size() - taken.size();
  OpenFolderWindows open{told.ownerPid, {}};
  for (std::size_t i = 0; i < told.windows.size(); ++i) {
    if (!shown[i]) {
      if (otherwiseTitled == 0) continue;
      --otherwiseTitled;
    }
    open.windows.push_back(told.windows[i]);
  }
  return open;
}

std::string fileURI(const std::filesystem::path& absolute) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  // The byte must be unsigned: for values from 0x80 up, a signed shift would give a negative index
  // into the hex digits. A space becomes %20, and the two UTF-8 bytes C3 A9 become %C3%A9.
  for (unsigned char c : absolute.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

// With --print-reply, dbus-send waits for the answer and its exit status tells whether the call
// worked, which the fallback to the folder handler depends on.
std::vector<std::string> showItemsCommand(const std::filesystem::path& file) {
  return {"dbus-send",
          "--session",
          "--print-reply",
          "--reply-timeout=5000",
          "--dest=org.freedesktop.FileManager1",
          "--type=method_call",
          "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1.ShowItems",
          "array:string:" + fileURI(file),
          "string:"};
}

std::vector<std::string> showFoldersCommand(const std::vector<std::filesystem::path>& folders) {
  std::string uris;
  // dbus-send splits the array at commas. A comma inside a folder name is already %2C here, so
  // only the separators added between URIs split it.
  for (const auto& folder : folders) uris += (uris.empty() ? "" : ",") + fileURI(folder);
  return {"dbus-send",
          "--session",
          "--print-reply",
          "--reply-timeout=5000",
          "--dest=org.freedesktop.FileManager1",
          "--type=method_call",
          "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1.ShowFolders",
          "array:string:" + uris,
          "string:"};
}

namespace {
// One call on the session bus, waiting at most 3 s for the reply.
std::vector<std::string> sessionBusCall(const char* destination, const char* object, const char* method,
                                        std::vector<std::string> arguments) {
  std::vector<std::string> argv = {
      "dbus-send", "--session", "--print-reply", "--reply-timeout=3000", std::string("--dest=") + destination,
      object,      method};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}
}  // namespace

std::vector<std::string> openWindowsWithLocationsCommand() {
  return sessionBusCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                        "org.freedesktop.DBus.Properties.Get",
                        {"string:org.freedesktop.FileManager1", "string:OpenWindowsWithLocations"});
}

std::vector<std::string> fileManagerOwnerCommand() {
  return sessionBusCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus.GetConnectionUnixProcessID", {"string:org.freedesktop.FileManager1"});
}

std::vector<std::string> activatableNamesCommand() {
  return sessionBusCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListActivatableNames",
                        {});
}

namespace {
std::string_view trimmedReplyLine(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// The text of a `string "…"` line; dbus-send prints the bytes between the quotes as they are.
std::optional<std::string_view> printedString(std::string_view line) {
  constexpr std::string_view prefix = "string \"";
  // The prefix ends in a quote itself, so the length check keeps that opening quote from also
  // passing as the closing one. An empty string still matches and gives empty text.
  if (!line.starts_with(prefix) || line.size() < prefix.size() + 1 || line.back() != '"') return std::nullopt;
  return line.substr(prefix.size(), line.size() - prefix.size() - 1);
}

// Hands over each line trimmed, including a last one without a newline; a newline at the very end
// adds no extra empty line.
template <typename Fn>
void forEachReplyLine(std::string_view printed, Fn&& fn) {
  while (!printed.empty()) {
    auto end = printed.find('\n');
    fn(trimmedReplyLine(printed.substr(0, end)));
    if (end == std::string_view::npos) break;
    printed.remove_prefix(end + 1);
  }
}
}  // namespace

std::vector<std::string> printedReplyStrings(std::string_view printed) {
  std::vector<std::string> out;
  forEachReplyLine(printed, [&](std::string_view line) {
    if (auto text = printedString(line)) out.emplace_back(*text);
  });
  return out;
}

// Follows the reply line by line: a dict entry opens a window, its first string is the key, and
// the later strings are its locations. An empty array gives an empty list, which differs from
// nothing, the result for text that is not such a reply.
std::optional<std::vector<std::vector<std::string>>> parseOpenWindowsReply(std::string_view printed) {
  std::vector<std::vector<std::string>> windows;
  bool sawVariant = false;
  bool expectKey = false;
  bool malformed = false;
  forEachReplyLine(printed, [&](std::string_view line) {
    if (line.starts_with("variant")) {
      sawVariant = line.substr(7).find("array [") != std::string_view::npos;
      return;
    }
    if (line == "dict entry(") {
      // The window is added before any location is read, so one without locations still counts.
      windows.emplace_back();
      expectKey = true;
      return;
    }
    auto text = printedString(line);
    if (!text) return;
    // A string outside any dict entry means the reply has another shape, so the whole text is
    // rejected.
    if (windows.empty()) {
      malformed = true;
    } else if (expectKey) {
      expectKey = false;  // the window's key says nothing we use
    } else {
      windows.back().emplace_back(*text);
    }
  });
  if (!sawVariant || malformed) return std::nullopt;
  return windows;
}

std::optional<std::filesystem::path> pathOfFileURI(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return std::nullopt;
  uri.remove_prefix(scheme.size());
  auto slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = slash; i < uri.size(); ++i) {
    // A bare ? or # starts the query or fragment and ends the path; one that belongs to a file
    // name arrives as %3F or %23 and is decoded below.
    if (uri[i] == '?' || uri[i] == '#') break;
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    // Two hex digits must follow the percent sign, so a URI ending in %4 is rejected as a whole
    // instead of giving a partial path.
    if (i + 2 >= uri.size() || hexValue(uri[i + 1]) < 0 || hexValue(uri[i + 2]) < 0) return std::nullopt;
    // For %C3 this is 12 * 16 + 3 = 195, one raw byte; multi-byte characters come together byte by
    // byte.
    char decoded = static_cast<char>(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
    // A zero byte would cut the path short wherever it is passed on as a C string.
    if (decoded == '\0') return std::nullopt;
    path += decoded;
    i += 2;
  }
  return std::filesystem::path(path);
}

std::vector<std::string> openFolderCommand(const std::filesystem::path& file) {
  return {"xdg-open", file.parent_path().string()};
}

}  // namespace lw

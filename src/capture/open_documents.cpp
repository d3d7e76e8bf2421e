/*
 * Builds file and folder launch options from the document texts of one application's windows.
 * collectOpenDocuments asks the source for the texts of a process and hands them to
 * documentOptions, which reduces each text to a path and asks the probe what that path is. The
 * probe is passed in, so the rules can run without touching the disk. Input order is kept, and the
 * first of several equal paths wins.
 */
#include "capture/open_documents.h"

#include <cctype>
#include <filesystem>
#include <set>

#include "base/log.h"
#include "base/text.h"
#include "platform/apps/running_applications.h"

namespace lw {

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes as their bytes; a malformed escape stays as it is.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound keeps both digits inside the text, so a trailing "%4" is copied literally. In
    // "a%20b" the digits give 2 * 16 + 0 = 32, a space, and the extra step of 2 resumes at "b".
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The path of a file URL ("file:///a%20b/", "file://localhost/a"); none for any other text.
std::optional<std::string> filePathOfUrl(const std::string& text) {
  constexpr std::string_view scheme = "file:";
  if (text.size() < scheme.size()) return std::nullopt;
  // The scheme matches in any letter case. The cast matters because tolower is undefined for
  // negative char values.
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return std::nullopt;
  std::string_view rest(text);
  rest.remove_prefix(scheme.size());
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    // Drops the host: "localhost/a" leaves "/a". Without a slash nothing is left, and
    // documentOptions skips the empty path.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  }
  // The cut comes before decoding, so an escaped "%3F" stays in the name as a question mark
  // instead of ending the path.
  if (auto cut = rest.find_first_of("?#"); cut != std::string_view::npos) rest = rest.substr(0, cut);
  // Trailing slashes go so that "/a/" and "/a" count as one path; the size test keeps the root
  // "/".
  std::string path = unescaped(rest);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool documentOptionIsFile(const std::string& path, bool isDirectory) {
  // The directory "/x/Foo.app" has the extension ".app" and becomes a file; "/x/notes" becomes a
  // folder, as does "/x/.config", since a leading dot starts no extension.
  return !isDirectory || !std::filesystem::path(path).extension().empty();
}

PathKindProbe filesystemPathKind() {
  return [](const std::string& path) -> std::optional<bool> {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // A status error gives none, just like a missing path, and does not throw.
    if (ec || !std::filesystem::exists(status)) return std::nullopt;
    return std::filesystem::is_directory(status);
  };
}

std::vector<AppOption> documentOptions(const std::vector<std::string>& documentTexts, const PathKindProbe& kindOf) {
  std::vector<AppOption> out;
  std::set<std::string> seen;
  for (const auto& text : documentTexts) {
    std::string path = filePathOfUrl(text).value_or(text);
    if (path.empty() || seen.contains(path)) continue;
    auto isDirectory = kindOf(path);
    // This tests whether there is an answer, not what it is: a probe result of false means an
    // existing non-directory, which is kept.
    if (!isDirectory) continue;
    seen.insert(path);
    out.push_back({Uuid::random(), lastComponent(path),
                   documentOptionIsFile(path, *isDirectory) ? AppOptionType::file : AppOptionType::folder, path, true});
  }
  return out;
}

std::optional<std::vector<std::string>> UnavailableOpenDocumentSource::documentTexts(pid_t) {
  if (!said_) {
    said_ = true;
    log::event("\U0001F4F8", "CAPTURE",
               "open documents are not captured: windows here do not tell which document they show");
  }
  return std::nullopt;
}

std::vector<AppOption> collectOpenDocuments(OpenDocumentSource& source, const platform::RunningApplication& app,
                                            const PathKindProbe& kindOf) {
  auto texts = source.documentTexts(app.pid);
  // Unreadable texts and an empty list both end as no options; callers cannot tell them apart.
  if (!texts) return {};
  return documentOptions(*texts, kindOf);
}

}  // namespace lw

#pragma once
// Opening a URL with the desktop's handler for its scheme.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lw::platform {

class UrlOpener {
 public:
  enum class Result {
    opened,   // the handler took it
    failed,   // refused, no handler, or the opener could not start
    pending,  // the handler still runs after the wait: it may be the application itself
  };
  virtual ~UrlOpener() = default;
  // Blocks its caller for a bounded time.
  virtual Result open(const std::string& url) = 0;
  // Whether the desktop names a default application for links of this scheme ("slack", "https").
  // Blocks its caller for a bounded time.
  virtual bool hasHandler(const std::string& scheme) = 0;
  // The desktop-file id ("org.example.Editor.desktop") of the default application for files of a
  // MIME type ("text/plain"); none when the desktop names none. Blocks its caller for a bounded time.
  virtual std::optional<std::string> defaultApplicationId(const std::string& mimeType) = 0;
};

class FakeUrlOpener final : public UrlOpener {
 public:
  Result open(const std::string& url) override {
    opened.push_back(url);
    return answer;
  }
  bool hasHandler(const std::string& scheme) override {
    queriedSchemes.push_back(scheme);
    return !unhandledSchemes.contains(scheme);
  }
  std::vector<std::string> opened;
  Result answer = Result::opened;
  std::optional<std::string> defaultApplicationId(const std::string& mimeType) override {
    queriedMimeTypes.push_back(mimeType);
    auto found = defaultApplications.find(mimeType);
    return found == defaultApplications.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  std::vector<std::string> queriedSchemes;
  std::set<std::string> unhandledSchemes;
  std::vector<std::string> queriedMimeTypes;
  std::map<std::string, std::string> defaultApplications;  // MIME type -> desktop-file id
};

}  // namespace lw::platform

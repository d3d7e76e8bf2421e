#pragma once
// The "larchwise" URL scheme: keyboard launchers and scripts activate workspaces, open quick links,
// open a workspace for editing and rewrite the launcher index. Every outcome is one line on
// standard output; most are also reported as "raycast_invocation". Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lw {

class AnalyticsService;
struct BrowserProfile;
class DeeplinkLauncher;
class Executor;
class LauncherIndexExporter;
class ProfileManager;
class Settings;
class WorkspaceLaunchService;

// What the router reads of a URL: scheme, host and query items, percent-decoded. A query item
// without "=" is dropped; of a repeated key the first value counts.
struct IncomingURL {
  std::string scheme;
  std::string host;
  std::map<std::string, std::string> query;

  static std::optional<IncomingURL> parse(std::string_view url);
};

class UrlRouter {
 public:
  static constexpr const char* kScheme = "larchwise";
  static constexpr const char* kLastActivatedKey = "raycast.lastActivatedProfileId";

  struct Dependencies {
    ProfileManager& store;
    Settings& settings;
    Executor& main;  // the routes' follow-up tasks run here, after the route returns
    WorkspaceLaunchService& launcher;
    DeeplinkLauncher& deeplinks;
    LauncherIndexExporter& indexExporter;
    AnalyticsService& analytics;
    // Activates the application and brings its first window that is not minimised forward.
    std::function<void()> focusApplication;
  };

  explicit UrlRouter(Dependencies deps) : deps_(std::move(deps)) {}

  // Ignores, silently, every URL not of the scheme.
  void handleIncomingURL(std::string_view url);

 private:
  void handleActivateRoute(const std::map<std::string, std::string>& query, const std::string& source);
  void handleActivateLastRoute(const std::string& source);
  void handleQuickLinkRoute(const std::map<std::string, std::string>& query, const std::string& source);
  void handleEditRoute(const std::map<std::string, std::string>& query, const std::string& source);
  void exportIndexFromURL(const std::string& source);
  void activate(const std::string& route, const BrowserProfile& profile, const std::string& idText,
                const std::string& source);
  void trackLauncherInvocation(const std::string& route, bool success, const std::string& source);

  Dependencies deps_;
};

}  // namespace lw

#pragma once
// When the what's-new sheet is shown, the entry it shows, the release the user has seen
// ("whatsnew_last_seen_version"), and the sheet's usage events. Qt-free; main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/observers.h"
#include "store/store_services.h"
#include "telemetry/analytics_event.h"
#include "ui/main/whats_new_catalogue.h"

namespace lw {

class Settings;
class StringTable;

class WhatsNewManager {
 public:
  enum class Trigger { automatic, manual };  // raw values "auto", "manual"
  static const char* rawValue(Trigger trigger) { return trigger == Trigger::automatic ? "auto" : "manual"; }

  using Analytics = std::function<void(AnalyticsEvent event, const AnalyticsProperties& properties)>;
  struct Dependencies {
    Settings& defaults;
    Analytics analytics;
    std::string currentAppVersion;  // the running release's short version
    std::vector<WhatsNewVersion> registry;
  };

  static constexpr const char* kLastSeenKey = "whatsnew_last_seen_version";

  explicit WhatsNewManager(Dependencies deps);

  const std::string& currentAppVersion() const { return deps_.currentAppVersion; }
  const std::vector<WhatsNewVersion>& registry() const { return deps_.registry; }
  // The entry whose version is exactly the running one ("1.2" is not "1.2.0").
  std::optional<WhatsNewVersion> currentVersionEntry() const;

  bool isPresented() const { return isPresented_; }
  // The sheet's own binding: closing it some other way than `recordDismiss`.
  void setPresented(bool presented);
  const std::optional<WhatsNewVersion>& currentEntry() const { return currentEntry_; }
  Trigger currentTrigger() const { return currentTrigger_; }
  // After any of the three changes.
  [[nodiscard]] Subscription observeChanges(std::function<void()> callback) {
    return changed_.add(std::move(callback));
  }

  // The automatic check: presents the running release's notes unless they were seen.
  void checkAndPresent();
  void present(const WhatsNewVersion& entry, Trigger trigger);
  void markSeen();
  void recordDismiss(bool completed, int dismissedAtSlide);
  void recordSlideViewed(int index, const std::string& slideId);
  void recordCtaClicked(const std::string& ctaType);

 private:
  std::string version() const { return currentEntry_ ? currentEntry_->version : std::string(); }
  void send(AnalyticsEvent event, AnalyticsProperties properties);

  Dependencies deps_;
  bool isPresented_ = false;
  std::optional<WhatsNewVersion> currentEntry_;
  Trigger currentTrigger_ = Trigger::automatic;
  ObserverList<> changed_;
};

namespace detail {
struct OwnSettings {
  OwnSettings();
  ~OwnSettings();
  std::unique_ptr<Settings> settings;
};
}  // namespace detail

// Until the application shows the what's-new sheet: a manager without release notes, so nothing is
// presented and no "shown" event claims a sheet nobody saw.
class NoWhatsNew final : private detail::OwnSettings, public WhatsNewManager {
 public:
  NoWhatsNew() : WhatsNewManager({*settings, {}, {}, {}}) {}
};

// The Help menu's "What's New": the running release's notes, seen or not; nothing without an entry.
struct WhatsNewMenuCommand {
  static std::string title(const StringTable& strings);
  static void showWhatsNew(WhatsNewManager& manager);
};

// The developer settings' "What's New Testing" group.
class WhatsNewDeveloperSection {
 public:
  struct Row {
    std::string label;
    std::string value;
  };
  explicit WhatsNewDeveloperSection(WhatsNewManager& manager, Settings& defaults)
      : manager_(manager), defaults_(defaults) {}

  std::vector<Row> rows() const;
  bool canShowNow() const { return manager_.currentVersionEntry().has_value(); }
  const std::string& lastSeen() const { return lastSeen_; }
  // The group came on screen.
  void refreshLastSeen();
  void showNow();
  void resetSeenFlag();

 private:
  WhatsNewManager& manager_;
  Settings& defaults_;
  std::string lastSeen_;
};

}  // namespace lw

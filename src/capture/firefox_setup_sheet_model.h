#pragma once
// The companion setup offered before a capture, without the widgets: Intro, Connecting and Ready
// with their texts and heights, the start of the setup (host manifest, then the add-on page or the
// shipped file for Firefox; the steps of "Load unpacked" for a Chromium-family browser), the
// connection check polled every second, and the choice handed back to the capture window.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/observers.h"
#include "base/result.h"
#include "capture/firefox_capture_bridge.h"

namespace lw {

class Executor;
class Settings;

// The one host the companion's install address may name.
inline constexpr std::string_view kFirefoxAddonSiteHost = "addons.mozilla.org";
// The build's companion address ("" when the build has none).
const std::string& firefoxCompanionURL();
// Whether the build ships a signed companion (.xpi) rather than the unsigned one it packs itself.
bool firefoxCompanionIsSigned();
// An address the sheet may open: scheme exactly "https", host exactly the add-on site, nothing
// that could make it anything but one plain address.
bool isUsableCompanionURL(std::string_view url);

class FirefoxSetupSheetModel {
 public:
  enum class State { intro, connecting, ready };

  struct Dependencies {
    Settings& settings;  // "firefox.capture.hideExtensionPrompt" (Chromium: "chromium.capture.hideExtensionPrompt")
    Executor& mainExecutor;
    std::function<int()> runningBrowserCount;  // the running processes of the sheet's browser
    std::function<bool()> needsCompanionSetup;
    // Writes the host's manifests; the answer is the companion file the application ships, or an
    // empty path when it ships none.
    std::function<Result<std::filesystem::path>()> installNativeMessagingManifest;
    std::function<void(const std::string& url)> openURL;
    std::string companionURL;
    std::function<void(FirefoxCaptureBridge::Choice)> complete;
    // Hands the shipped companion to Firefox, which asks the user to add it. Used when the build
    // names no install address.
    std::function<void(const std::filesystem::path& file)> openCompanionFile = {};
    bool companionSigned = false;
    CompanionBrowser browser = CompanionBrowser::firefox;
    // For the Chromium family: the browser's name ("Chromium", "Brave Browser", …), its extensions
    // page, and the unpacked companion's folder that "Load unpacked" takes.
    std::string browserName = "Firefox";
    std::string extensionsPage;
    std::filesystem::path chromiumCompanionFolder;
  };

  static constexpr const char* kHideChromiumPromptKey = "chromium.capture.hideExtensionPrompt";

  static constexpr const char* kNotAvailable =
      "The companion isn\u2019t available to install yet. You can still capture without Firefox tabs.";
  static constexpr const char* kUnsignedCompanion =
      "This companion isn\u2019t signed. Firefox keeps it only where unsigned add-ons are allowed: Firefox ESR, "
      "Developer Edition or Nightly with \u201cxpinstall.signatures.required\u201d set to false in about:config. "
      "Other Firefox builds refuse it.";
  static constexpr const char* kPreparationFailed =
      "Couldn\u2019t prepare the connection. You can capture without Firefox tabs and try again later.";
  static constexpr const char* kNoConnection =
      "No connection yet. Make sure the companion is enabled in each open Firefox profile.";
  static constexpr const char* kChromiumNotAvailable =
      "The companion isn\u2019t installed with this copy of Larchwise. You can still capture without %1 tabs.";
  static constexpr const char* kChromiumNoConnection =
      "No connection yet. Make sure the companion is loaded and enabled in each open %1 profile.";
  static constexpr double kPollSeconds = 1.0;

  explicit FirefoxSetupSheetModel(Dependencies deps);
  ~FirefoxSetupSheetModel();
  FirefoxSetupSheetModel(const FirefoxSetupSheetModel&) = delete;
  FirefoxSetupSheetModel& operator=(const FirefoxSetupSheetModel&) = delete;

  State state() const;
  bool settingUp() const { return settingUp_; }
  bool connected() const { return connected_; }
  const std::optional<std::string>& message() const { return message_; }
  bool hidePrompt() const;
  void setHidePrompt(bool hide);

  void primaryAction();
  // After the user allowed unsigned add-ons: the shipped companion goes to Firefox once more.
  bool canOfferCompanionAgain() const;
  void offerCompanionAgain();
  void captureWithoutTabs();
  void cancel();
  void checkConnection();

  std::string title() const;
  std::string subtitle() const;
  std::string primaryLabel() const;
  std::string statusText() const;  // "OPTIONAL", "Not connected yet", "Connected"
  int height() const;
  CompanionBrowser browser() const { return deps_.browser; }
  const std::string& browserName() const { return deps_.browserName; }
  // The Chromium family's steps while Connecting, in order; the last one is followed by the folder.
  std::vector<std::string> loadUnpackedSteps() const;
  const std::filesystem::path& chromiumCompanionFolder() const { return deps_.chromiumCompanionFolder; }

  [[nodiscard]] Subscription observe(std::function<void()> callback) { return changed_.add(std::move(callback)); }

 private:
  void beginSetup();
  void schedulePoll();
  void complete(FirefoxCaptureBridge::Choice choice);
  const char* hideKey() const;
  std::string named(std::string_view text) const;  // "%1" is the browser's name

  Dependencies deps_;
  bool settingUp_ = false;
  bool connected_ = false;
  std::optional<std::string> message_;
  std::filesystem::path offeredFile_;  // the shipped companion handed to Firefox
  ObserverList<> changed_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

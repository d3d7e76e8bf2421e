#pragma once
// The workspace hotkeys and browser shortcuts: their texts become key grabs through the hotkey
// backend, a press launches the workspace (or activates its browser) on the main executor, and a
// recording session suspends the grabs so the recorder can take the keys.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/observers.h"
#include "hotkeys/hotkey_text.h"
#include "model/browser_profile.h"
#include "platform/hotkeys/hotkey_backend.h"
#include "store/store_services.h"

namespace lw {

class BrowserActivation;
class Executor;

class HotkeyManager final : public HotkeyService {
 public:
  static constexpr std::uint32_t kProfileSignature = fourCharCode("LWLS");
  static constexpr std::uint32_t kBrowserSignature = fourCharCode("LWBR");

  // Claims the presses of its two signatures on the backend; registers nothing by itself.
  HotkeyManager(HotkeyBackend& backend, WorkspaceLaunchService& launcher, BrowserActivation& browsers, Executor& main);
  ~HotkeyManager() override;
  HotkeyManager(const HotkeyManager&) = delete;
  HotkeyManager& operator=(const HotkeyManager&) = delete;

  // Replaces every registration by those the workspaces ask for, under new ids. When the
  // workspaces ask for the same keys as at the last refresh, the grabs stay and only the workspaces
  // a press launches are brought up to date (an edit of a URL grabs nothing again).
  void refreshHotkeys(const std::vector<BrowserProfile>& profiles) override;
  bool isRecordingShortcut() const override { return recording_; }
  // Told (on the main thread) each time recording starts or stops.
  [[nodiscard]] Subscription observeRecording(std::function<void(bool)> callback) {
    return recordingObservers_.add(std::move(callback));
  }

  void registerHotkey(const BrowserProfile& profile);
  void registerBrowserShortcut(const BrowserProfile& profile);
  void unregisterAllHotkeys();
  // True when the press was this manager's.
  bool handleHotkeyEvent(const HotkeyPress& press);

  // Recording: only the workspace and browser grabs are let go; the ids stay.
  void startRecordingMode();
  // `fullRefresh`: the caller refreshes from the store next; otherwise the suspended grabs return.
  void stopRecordingMode(bool fullRefresh);
  void reregisterSuspendedHotkeys();

  // Every text registration was attempted for (a refused one too), the last workspace winning.
  const std::map<std::string, BrowserProfile>& registeredProfileShortcuts() const { return profileShortcuts_; }
  const std::map<std::string, BrowserProfile>& registeredBrowserShortcuts() const { return browserShortcuts_; }
  // The workspaces whose grab was taken, by id.
  const std::map<std::uint32_t, BrowserProfile>& registeredProfileHotkeys() const { return profileHotkeys_; }
  const std::map<std::uint32_t, BrowserProfile>& registeredBrowserHotkeys() const { return browserHotkeys_; }
  // The ids whose grab is held now (a suspended grab is not).
  std::vector<std::uint32_t> heldProfileHotkeyIds() const;
  std::vector<std::uint32_t> heldBrowserHotkeyIds() const;
  std::uint32_t hotkeyIdCounter() const { return hotkeyIdCounter_; }

  // Why the last refresh could not grab a workspace hotkey text; empty when it could (or nobody
  // asked for it).
  std::string hotkeyProblem(const std::string& text) const;
  // Told at the end of every refresh.
  [[nodiscard]] Subscription observeRegistrations(std::function<void()> callback) {
    return registrationObservers_.add(std::move(callback));
  }
  static constexpr const char* kHotkeyUsedElsewhere = "Used by another application";
  static constexpr const char* kHotkeyUsedByWorkspace = "Used by another workspace";
  static constexpr const char* kHotkeyLeftToPrograms = "Other programs use this combination";
  static constexpr const char* kHotkeyNotRegistered = "This hotkey could not be registered";

 private:
  using Grabs = std::map<std::uint32_t, ParsedShortcut>;
  void post(std::function<void()> task);
  void launch(const BrowserProfile& profile, const std::string& source);
  void unregisterGrabs(Grabs& grabs, std::uint32_t signature, const char* word);
  void suspendGrabs(Grabs& grabs, std::uint32_t signature, const char* word);

  HotkeyBackend& backend_;
  WorkspaceLaunchService& launcher_;
  BrowserActivation& browsers_;
  Executor& main_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  bool recording_ = false;
  ObserverList<bool> recordingObservers_;
  std::map<std::string, BrowserProfile> profileShortcuts_;
  std::map<std::string, BrowserProfile> browserShortcuts_;
  std::map<std::uint32_t, BrowserProfile> profileHotkeys_;
  std::map<std::uint32_t, BrowserProfile> browserHotkeys_;
  Grabs profileGrabs_;  // the held grabs, by id
  Grabs browserGrabs_;
  std::uint32_t hotkeyIdCounter_ = 1;
  std::map<std::string, std::string> hotkeyProblems_;
  ObserverList<> registrationObservers_;
  // What the grabs were made for at the last refresh; none once they were let go.
  std::optional<std::vector<std::string>> registeredKeys_;
  std::vector<BrowserProfile> registeredProfiles_;  // the list of the last refresh
};

}  // namespace lw

/*
 * Turns the shortcut texts of the workspaces into key grabs and each press into a launch. A
 * refresh compares what the workspaces ask for with the last round: when nothing differs and no
 * workspace hotkey was refused, the grabs stay; otherwise all are dropped and made again,
 * workspace hotkeys before browser shortcuts. Each kind has three maps: the texts attempted, the
 * owners by id, and the grabs held now. Recording takes entries out of the grab maps only, so the
 * owners can get their grabs back under the same ids. A press finds its owner by signature and id,
 * and the launch is posted to the main executor.
 */
#include "hotkeys/hotkey_manager.h"

#include <utility>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "launch/browser_activation.h"

namespace lw {

namespace {

std::string tf(bool v) { return v ? "true" : "false"; }
std::string browserName(const BrowserProfile& p) { return std::string(json::enumText(p.browserType())); }
std::string idText(std::uint32_t id) { return std::to_string(id); }

// The explanation line of a refused registration.
std::string refusalReason(HotkeyRegistration result, const std::string& prefix) {
  // Meant for results other than registered: a success would fall into the default branch and read
  // as an unknown error.
  switch (result) {
    case HotkeyRegistration::alreadyTaken:
      return prefix + "Error: Hotkey already registered (kEventHotKeyExistsErr)";
    case HotkeyRegistration::unknownKey:
      return prefix + "Error: Invalid parameters (paramErr)";
    default:
      return prefix + "Error: Unknown Carbon error code: " + std::string(describe(result));
  }
}

}  // namespace

// One handler serves both signatures, since handleHotkeyEvent tells them apart itself. Its bool
// answer is dropped here; it only matters to a direct caller.
HotkeyManager::HotkeyManager(HotkeyBackend& backend, WorkspaceLaunchService& launcher, BrowserActivation& browsers,
                             Executor& main)
    : backend_(backend), launcher_(launcher), browsers_(browsers), main_(main) {
  auto handle = [this](const HotkeyPress& press) { handleHotkeyEvent(press); };
  backend_.setPressHandler(kProfileSignature, handle);
  backend_.setPressHandler(kBrowserSignature, handle);
}

// The handlers hold a raw pointer to this object, so they must be taken off the backend before it
// goes. Tasks already posted are covered by alive_ instead.
HotkeyManager::~HotkeyManager() {
  backend_.setPressHandler(kProfileSignature, nullptr);
  backend_.setPressHandler(kBrowserSignature, nullptr);
}

// Tasks capture this, and the executor may run them after the manager is destroyed. The weak
// pointer expires together with alive_, and such a task then does nothing. The lock is not kept
// while the task runs, so destruction must not overlap with a running task.
void HotkeyManager::post(std::function<void()> task) {
  std::weak_ptr<bool> alive = alive_;
  main_.post([alive, task = std::move(task)] {
    if (alive.lock()) task();
  });
}

// Makes one grab and records it in step: the text first, then, only on success, the owner and the
// grab under the same id. It drops no earlier grab of the workspace, so refreshHotkeys clears
// everything before calling it.
void HotkeyManager::registerHotkey(const BrowserProfile& p) {
  if (!p.hotkeyEnabled || !p.hotkeyShortcut) {
    log::line("⚠️ HotkeyManager.registerHotkey: Skipping profile '" + p.name +
              "' - hotkeyEnabled=" + tf(p.hotkeyEnabled) + ", shortcut=" + p.hotkeyShortcut.value_or("nil"));
    return;
  }
  const std::string& text = *p.hotkeyShortcut;
  log::line("🔧 HotkeyManager.registerHotkey: Registering hotkey '" + text + "' for profile '" + p.name + "'");
  // The text still serves the exact-side match even when no grab can be made.
  profileShortcuts_[text] = p;
  // From here on each early return leaves the text in profileShortcuts_ without an owner or a
  // grab; refreshHotkeys later lists such texts as left unregistered.
  auto parsed = parseShortcut(text);
  if (!parsed) {
    log::line("❌ HotkeyManager: Unknown key in hotkey '" + text + "' for '" + p.name + "' - nothing registered");
    return;
  }
  log::line("  → Parsed: keyCode=" + std::to_string(parsed->keysym) +
            ", modifiers=" + std::to_string(parsed->modifiers));
  // Checked before an id is drawn and before the backend is asked, so a combination left to other
  // programs is never grabbed, not even for a moment.
  if (shortcutRefusal(parsed->keysym, parsed->modifiers)) {
    log::line("🚫 HotkeyManager: Hotkey '" + text + "' for '" + p.name +
              "' takes keys other programs use - nothing registered");
    hotkeyProblems_[text] = kHotkeyLeftToPrograms;
    return;
  }
  // The id is spent even when the backend refuses. With three workspaces and a counter at 1, a
  // refusal of the second leaves ids 1 and 3 held and the counter at 4.
  std::uint32_t id = hotkeyIdCounter_++;
  auto result = backend_.registerHotkey(parsed->keysym, parsed->modifiers, {kProfileSignature, id});
  if (result == HotkeyRegistration::registered) {
    profileHotkeys_[id] = p;
    profileGrabs_[id] = *parsed;
    log::line("✅ HotkeyManager: Successfully registered profile hotkey '" + text + "' for '" + p.name +
              "' (ID: " + idText(id) + ")");
    log::line("  → Total registered profile hotkeys: " + std::to_string(profileHotkeys_.size()));
  } else {
    log::line("❌ HotkeyManager: Failed to register profile hotkey '" + text + "' for '" + p.name +
              "' - Status: " + std::string(describe(result)));
    log::line(refusalReason(result, "  → "));
    // A taken combination may be held by this manager itself. If workspace A already holds the
    // same keysym and modifiers, B's refusal reads "Used by another workspace"; with no equal grab
    // among the workspace hotkeys it reads "Used by another application". Results other than
    // alreadyTaken skip this distinction.
    bool ours = false;
    for (const auto& [held, grab] : profileGrabs_) ours = ours || grab == *parsed;
    hotkeyProblems_[text] = result != HotkeyRegistration::alreadyTaken ? kHotkeyNotRegistered
                            : ours                                     ? kHotkeyUsedByWorkspace
                                                                       : kHotkeyUsedElsewhere;
  }
}

// Looked up by text, not by workspace: two workspaces with the same text share one entry and get
// the same answer.
std::string HotkeyManager::hotkeyProblem(const std::string& text) const {
  auto it = hotkeyProblems_.find(text);
  return it == hotkeyProblems_.end() ? std::string() : it->second;
}

// Follows the steps of registerHotkey under the browser signature and with the browser maps; the
// reason of a refusal goes to the log only. The browser type is not checked here: refreshHotkeys
// leaves out workspaces without a browser before calling.
void HotkeyManager::registerBrowserShortcut(const BrowserProfile& p) {
  if (!p.browserShortcutEnabled || !p.browserShortcut) return;
  const std::string& text = *p.browserShortcut;
  log::line("🔧 Registering browser shortcut using Carbon (like applications): '" + text + "' for profile: " + p.name);
  log::line("🌐 Browser type: " + browserName(p) + " (should NOT be 'No browser selected')");
  log::line("📝 Browser shortcut format: '" + text + "' (Carbon registration, no L/R distinction)");
  browserShortcuts_[text] = p;
  auto parsed = parseShortcut(text);
  if (!parsed) {
    log::line("❌ Unknown key in browser shortcut: '" + text + "' for " + p.name + " - nothing registered");
    return;
  }
  log::line("🔍 Parsed shortcut '" + text + "' -> keyCode: " + std::to_string(parsed->keysym) +
            ", modifiers: " + std::to_string(parsed->modifiers));
  if (shortcutRefusal(parsed->keysym, parsed->modifiers)) {
    log::line("🚫 Browser shortcut '" + text + "' for " + p.name +
              " takes keys other programs use - nothing registered");
    return;
  }
  // Both kinds draw from one counter, so a workspace hotkey and a browser shortcut do not share an
  // id. If the hotkeys took 1 and 2, the first browser shortcut gets 3.
  std::uint32_t id = hotkeyIdCounter_++;
  log::line("🆔 Assigning hotkey ID: " + idText(id) + " for browser shortcut");
  auto result = backend_.registerHotkey(parsed->keysym, parsed->modifiers, {kBrowserSignature, id});
  if (result == HotkeyRegistration::registered) {
    browserHotkeys_[id] = p;
    browserGrabs_[id] = *parsed;
    log::line("✅ Registered exclusive browser hotkey via Carbon: '" + text + "' for " + p.name +
              " browser (ID: " + idText(id) + ")");
    log::line("🔗 Browser hotkey mapping: ID " + idText(id) + " -> Profile '" + p.name + "'");
  } else {
    log::line("❌ Failed to register browser hotkey: '" + text + "' for " + p.name +
              " - Status: " + std::string(describe(result)));
    log::line("🔍 Registration failed - keyCode: " + std::to_string(parsed->keysym) +
              ", modifiers: " + std::to_string(parsed->modifiers) + ", signature: LWBR");
    log::line(result == HotkeyRegistration::alreadyTaken ? "💡 Error: Hot key already registered (kEventHotKeyExistsErr)"
              : result == HotkeyRegistration::unknownKey
                  ? "💡 Error: Invalid parameters (paramErr)"
                  : "💡 Unknown Carbon error code: " + std::string(describe(result)));
  }
}

// The map is emptied even when the backend fails to release a grab. Later registrations draw new
// ids, so a late press under an old id finds no owner instead of launching the wrong workspace.
void HotkeyManager::unregisterGrabs(Grabs& grabs, std::uint32_t signature, const char* word) {
  for (const auto& [id, grab] : grabs) {
    if (backend_.unregisterHotkey({signature, id}))
      log::line(std::string("🧹 Unregistered Carbon ") + word + " hotkey ID: " + idText(id));
    else
      log::line(std::string("⚠️ Failed to unregister Carbon ") + word + " hotkey ID: " + idText(id) +
                " - Status: failed");
  }
  grabs.clear();
}

void HotkeyManager::unregisterAllHotkeys() {
  // With the grabs gone, the remembered keys must go too; otherwise a refresh with unchanged
  // workspaces would take its early return and leave nothing grabbed.
  registeredKeys_.reset();
  profileShortcuts_.clear();
  browserShortcuts_.clear();
  // The grab map supplies the ids to release, so a suspended hotkey, already missing from it, is
  // not released twice. The owners are cleared separately for that reason.
  unregisterGrabs(profileGrabs_, kProfileSignature, "profile");
  profileHotkeys_.clear();
  unregisterGrabs(browserGrabs_, kBrowserSignature, "browser");
  browserHotkeys_.clear();
  log::line("✨ All hotkeys unregistered");
}

namespace {

// Everything of the workspaces that decides which keys are grabbed, in order.
std::vector<std::string> hotkeyRegistrationKeys(const std::vector<BrowserProfile>& profiles) {
  // One string per workspace, in list order, because order decides who gets a contested
  // combination. An absent text becomes "\x01" to differ from an empty one. Of the browser only
  // none or some counts: changing from one browser to another needs no new grab, while choosing a
  // first one does. Names and other fields are left out, so editing them keeps the grabs.
  std::vector<std::string> keys;
  keys.reserve(profiles.size());
  for (const auto& p : profiles)
    keys.push_back(p.id.str() + (p.hotkeyEnabled ? "|1|" : "|0|") + p.hotkeyShortcut.value_or("\x01") +
                   (p.browserShortcutEnabled ? "|1|" : "|0|") + p.browserShortcut.value_or("\x01") +
                   (p.browserType() == BrowserType::none ? "|none" : "|some"));
  return keys;
}

// Each held workspace becomes its new version: the one at the same place of the list.
template <class Key>
void takeCurrentWorkspaces(std::map<Key, BrowserProfile>& held, const std::vector<BrowserProfile>& before,
                           const std::vector<BrowserProfile>& now) {
  // Pairing by place works because the caller has found equal keys, which contain the ids in
  // order. With before = [A, B] and now = [A2, B], an owner equal to A becomes A2.
  for (auto& [key, owner] : held)
    for (std::size_t i = 0; i < before.size() && i < now.size(); ++i)
      if (before[i] == owner) {
        owner = now[i];
        // Stop after the replacement: the owner is now the new version and must not be compared
        // with the older list again.
        break;
      }
}

}  // namespace

void HotkeyManager::refreshHotkeys(const std::vector<BrowserProfile>& profiles) {
  // registeredKeys_ is empty before the first refresh, after unregisterAllHotkeys and after a
  // recording started. An empty optional equals no list, so each of these leads to a full
  // registration.
  auto keys = hotkeyRegistrationKeys(profiles);
  // The same keys need no new grabs, unless one was refused: the other program may have let it go.
  if (registeredKeys_ == keys && hotkeyProblems_.empty()) {
    takeCurrentWorkspaces(profileShortcuts_, registeredProfiles_, profiles);
    takeCurrentWorkspaces(browserShortcuts_, registeredProfiles_, profiles);
    takeCurrentWorkspaces(profileHotkeys_, registeredProfiles_, profiles);
    takeCurrentWorkspaces(browserHotkeys_, registeredProfiles_, profiles);
    // Replaced last, since the four calls above still need the old list to recognise the held
    // versions.
    registeredProfiles_ = profiles;
    return;
  }
  log::line("");
  log::line("🔄 ========== HotkeyManager.refreshHotkeys START ==========");
  log::line("🔄 Refreshing hotkeys for " + std::to_string(profiles.size()) + " profiles...");
  for (const auto& p : profiles) {
    log::line("  📋 Profile '" + p.name + "':");
    log::line("     - hotkeyEnabled: " + tf(p.hotkeyEnabled));
    log::line("     - hotkeyShortcut: " + p.hotkeyShortcut.value_or("nil"));
    log::line("     - browserShortcutEnabled: " + tf(p.browserShortcutEnabled));
    log::line("     - browserType: " + browserName(p));
  }
  log::line("🧹 Unregistering all existing hotkeys...");
  // Released before anything is registered: the manager's own old grabs would otherwise make the
  // backend refuse the same combinations as already taken.
  unregisterAllHotkeys();
  hotkeyProblems_.clear();
  // Must follow unregisterAllHotkeys, which resets this field. Likewise the problems are cleared
  // before the passes below, which fill them anew.
  registeredKeys_ = std::move(keys);
  registeredProfiles_ = profiles;

  log::line("📝 Registering profile hotkeys...");
  // Counts attempts, not grabs. With three enabled workspaces and one refused, this ends at 3
  // while profileHotkeys_ holds 2, the total given in the summary.
  int profileCount = 0;
  for (const auto& p : profiles) {
    if (!p.hotkeyEnabled) continue;
    registerHotkey(p);
    ++profileCount;
  }
  log::line("✅ Registered " + std::to_string(profileCount) + " profile hotkeys");

  log::line("🌐 Checking browser shortcuts...");
  int browserCount = 0;
  for (const auto& p : profiles) {
    if (!p.browserShortcutEnabled) continue;
    // registerBrowserShortcut would grab the keys regardless, and a press would then have no
    // browser to activate.
    if (p.browserType() == BrowserType::none) {
      log::line("🔍 SKIPPING profile '" + p.name + "' - browser shortcut enabled but no browser selected");
      continue;
    }
    log::line("🔍 Processing browser shortcut for profile: " + p.name + " with browser: " + browserName(p));
    registerBrowserShortcut(p);
    ++browserCount;
  }
  log::line("✅ Registered " + std::to_string(browserCount) + " browser shortcuts");
  // Both passes are over, so an observer that asks hotkeyProblem gets the final answers of this
  // refresh.
  registrationObservers_.notify();

  log::line("📊 Summary:");
  log::line("  - Total profile hotkeys: " + std::to_string(profileHotkeys_.size()));
  log::line("  - Total browser shortcuts: " + std::to_string(browserHotkeys_.size()));
  // Nothing watches the keyboard outside the grabs: a refused shortcut stays silent.
  std::string unserved;
  // A text counts as served when some owner with a grab carries it, whichever workspace that is.
  // If two workspaces share a text and only the first got the grab, the text is not listed.
  for (const auto& [text, p] : profileShortcuts_) {
    bool held = false;
    for (const auto& [id, held_p] : profileHotkeys_) held = held || held_p.hotkeyShortcut == text;
    if (!held) unserved += (unserved.empty() ? "" : ", ") + text;
  }
  for (const auto& [text, p] : browserShortcuts_) {
    bool held = false;
    for (const auto& [id, held_p] : browserHotkeys_) held = held || held_p.browserShortcut == text;
    if (!held) unserved += (unserved.empty() ? "" : ", ") + text;
  }
  if (!unserved.empty())
    log::line(
        "⚠️ HotkeyManager: watching keys outside the grabs is unavailable on this platform; "
        "shortcuts left unregistered: " +
        unserved);
  log::line("🔄 ========== HotkeyManager.refreshHotkeys END ==========");
  log::line("");
}

// The workspace and the source are copied into the task, so a refresh that replaces the maps
// before it runs cannot leave it with a dangling reference.
void HotkeyManager::launch(const BrowserProfile& profile, const std::string& source) {
  post([this, profile, source] {
    log::line("✅ Launching profile '" + profile.name + "' via hotkey");
    launcher_.launchWorkspace(profile, source);
  });
}

// Decides in a fixed order: recording swallows the press, then the workspace hotkeys, then the
// browser shortcuts. Only a press that none of these takes returns false.
bool HotkeyManager::handleHotkeyEvent(const HotkeyPress& press) {
  const std::uint32_t id = press.hotkey.id;
  const std::string closing = "🔥 ==========================================";
  log::line("");
  log::line("🔥 ========== Carbon Hotkey Event ==========");
  log::line("🔥 Received hotkey event with ID: " + idText(id));
  log::line("📊 Current state:");
  log::line("  - isRecordingShortcut: " + tf(recording_));
  log::line("  - registeredProfileHotkeys count: " + std::to_string(profileHotkeys_.size()));
  log::line("  - registeredBrowserHotkeys count: " + std::to_string(browserHotkeys_.size()));
  auto close = [&] {
    log::line(closing);
    log::line("");
  };
  // A press can still arrive while recording, for instance when a grab could not be released. It
  // counts as handled, so nothing launches while the user is choosing keys.
  if (recording_) {
    log::line("🎬 Carbon: Ignoring hotkey " + idText(id) + " - recording mode active");
    close();
    return true;
  }
  // The signature must match as well as the id: GlobalHotKeyManager uses ids 1 to 7 under
  // signature 0, and the counter here also starts at 1.
  if (press.hotkey.signature == kProfileSignature && profileHotkeys_.contains(id)) {
    const BrowserProfile& owner = profileHotkeys_.at(id);
    // The press names its sides: a workspace whose text names them exactly comes first.
    const BrowserProfile* target = &owner;
    // Texts that differ only in the side of a modifier compete for one grab, and the later
    // workspace is refused, yet its text stays in profileShortcuts_. When the sides of the press
    // fit that text, its workspace is launched instead of the owner of the grab. Any other kind of
    // match leaves the owner as the target.
    if (auto grab = profileGrabs_.find(id); grab != profileGrabs_.end()) {
      std::string text = shortcutString(grab->second.keysym, grab->second.modifiers, press.sides);
      std::string generic = genericShortcutString(grab->second.keysym, grab->second.modifiers);
      auto match = matchMonitoredPress(text, generic, profileShortcuts_, browserShortcuts_);
      if (match.kind == MonitoredMatch::Kind::workspace && match.source == "hotkey") {
        log::line("✅ Exact match for profile shortcut: " + match.text + " -> " + match.profile->name);
        target = match.profile;
      }
    }
    log::line("🚀 Carbon: Profile hotkey MATCHED!");
    log::line("  - Profile name: " + target->name);
    log::line("  - Profile ID: " + target->id.str());
    log::line("  - Hotkey shortcut: " + target->hotkeyShortcut.value_or("nil"));
    log::line("  - Browser type: " + browserName(*target));
    log::line("  - Browser shortcut enabled: " + tf(target->browserShortcutEnabled));
    log::line(target->browserShortcut ? "  - Browser shortcut: '" + *target->browserShortcut + "'"
                                      : "  - Browser shortcut: NOT SET");
    launch(*target, "hotkey");
    close();
    return true;
  }
  if (press.hotkey.signature == kBrowserSignature && browserHotkeys_.contains(id)) {
    const BrowserProfile& p = browserHotkeys_.at(id);
    log::line("🚀 Carbon: Browser hotkey MATCHED!");
    log::line("  - Profile name: " + p.name);
    log::line("  - Browser type: " + browserName(p));
    // Reached only if registerBrowserShortcut was called directly, since a refresh skips such
    // workspaces and registers again when a browser is removed. The press still counts as handled.
    if (p.browserType() == BrowserType::none) {
      log::line("❌ ERROR: Browser shortcut triggered for profile with 'No Browser Selected'!");
      log::line("🔧 This shouldn't happen - profile should not have been registered");
      log::line("🔍 Profile ID: " + p.id.str());
      log::line("🔍 Browser shortcut enabled: " + tf(p.browserShortcutEnabled));
      close();
      return true;
    }
    log::line("✅ Launching browser: " + browserName(p));
    post([this, p] { browsers_.activateBrowser(p); });
    close();
    return true;
  }
  log::line("🔄 Carbon: Unknown hotkey ID " + idText(id));
  log::line("  - Not found in registeredProfileHotkeys");
  log::line("  - Not found in registeredBrowserHotkeys");
  log::line("  - Letting GlobalHotKeyManager handle it");
  close();
  return false;
}

void HotkeyManager::suspendGrabs(Grabs& grabs, std::uint32_t signature, const char* word) {
  // Unlike unregisterGrabs, this keeps the entry of a grab the backend did not release. The map
  // thus still says it is held, and reregisterSuspendedHotkeys does not ask for it a second time.
  // Erasing returns the next position, so the loop advances by itself only on failure.
  for (auto it = grabs.begin(); it != grabs.end();) {
    if (backend_.unregisterHotkey({signature, it->first})) {
      log::line(std::string("⏸️ Temporarily unregistered ") + word + " hotkey ID: " + idText(it->first));
      it = grabs.erase(it);
    } else {
      log::line(std::string("⚠️ Failed to temporarily unregister ") + word + " hotkey ID: " + idText(it->first) +
                " - Status: failed");
      ++it;
    }
  }
}

void HotkeyManager::startRecordingMode() {
  log::line("🎬 HotkeyManager: Starting recording mode - temporarily unregistering all Carbon hotkeys");
  // Set before the observers are told and the grabs released, so a press in between is already
  // ignored.
  recording_ = true;
  registeredKeys_.reset();  // the next refresh grabs again
  recordingObservers_.notify(true);
  log::line("⏸️ Recording mode: Temporarily unregistering all Carbon hotkeys to prevent interference");
  suspendGrabs(profileGrabs_, kProfileSignature, "profile");
  suspendGrabs(browserGrabs_, kBrowserSignature, "browser");
}

void HotkeyManager::stopRecordingMode(bool fullRefresh) {
  log::line("🛑 HotkeyManager: Stopping recording mode");
  recording_ = false;
  recordingObservers_.notify(false);
  // The caller's refresh does the work here: startRecordingMode reset registeredKeys_, so that
  // refresh registers everything even if no shortcut changed. Without it the suspended grabs stay
  // released.
  if (fullRefresh) {
    log::line("🔄 Doing full refresh from ProfileManager to get updated hotkeys");
    return;
  }
  log::line("▶️ Restoring previously suspended hotkeys");
  reregisterSuspendedHotkeys();
}

// Walks the owners rather than the grabs, since suspended entries are gone from the grab maps.
// Each text is parsed again and grabbed under its old id, so the owner maps need no change. The
// check for combinations left to other programs is not repeated, as only texts that passed it have
// an owner. An owner whose grab fails stays listed and is tried again on the next call.
void HotkeyManager::reregisterSuspendedHotkeys() {
  log::line("▶️ Recording mode ended: Re-registering all Carbon hotkeys");
  auto again = [this](const std::map<std::uint32_t, BrowserProfile>& owners, Grabs& grabs, std::uint32_t signature,
                      const char* word, bool browser) {
    for (const auto& [id, p] : owners) {
      bool enabled = browser ? p.browserShortcutEnabled : p.hotkeyEnabled;
      const auto& text = browser ? p.browserShortcut : p.hotkeyShortcut;
      // An id still in the grab map was never let go; registering it again would collide with its
      // own grab.
      if (!enabled || !text || grabs.contains(id)) continue;
      auto parsed = parseShortcut(*text);
      auto result = parsed ? backend_.registerHotkey(parsed->keysym, parsed->modifiers, {signature, id})
                           : HotkeyRegistration::unknownKey;
      if (result == HotkeyRegistration::registered) {
        grabs[id] = *parsed;
        log::line(std::string("▶️ Re-registered ") + word + " hotkey: " + *text + " for " + p.name +
                  " (ID: " + idText(id) + ")");
      } else {
        log::line(std::string("⚠️ Failed to re-register ") + word + " hotkey: " + *text + " for " + p.name +
                  " - Status: " + std::string(describe(result)));
      }
    }
  };
  again(profileHotkeys_, profileGrabs_, kProfileSignature, "profile", false);
  again(browserHotkeys_, browserGrabs_, kBrowserSignature, "browser", true);
}

// Read from the grab map, so ids come in ascending order and those suspended for a recording are
// absent, although registeredProfileHotkeys still lists them.
std::vector<std::uint32_t> HotkeyManager::heldProfileHotkeyIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto& [id, g] : profileGrabs_) ids.push_back(id);
  return ids;
}

std::vector<std::uint32_t> HotkeyManager::heldBrowserHotkeyIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto& [id, g] : browserGrabs_) ids.push_back(id);
  return ids;
}

}  // namespace lw

/*
 * Keeps seven global hotkeys grabbed in line with the shortcuts stored in the settings. A caller
 * registers an action per Id; grab() stores it, reads the shortcut and asks the backend for the
 * keys, leaving a text in problems_ when that fails. A change to one of the stored shortcuts runs
 * registerAllHotkeys() on the main executor. Presses arrive through the backend's handler and are
 * posted to the same executor, where dispatchHotkey() calls the action. The per-hotkey arrays are
 * all indexed by id - 1.
 */
#include "hotkeys/global_hotkey_manager.h"

#include <algorithm>
#include <utility>

#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "hotkeys/hotkey_text.h"
#include "platform/hotkeys/key_codes.h"

namespace lw {

namespace {

namespace flag = app_shortcut_flag;
// A stored shortcut with a bit outside this mask is refused by fromJson() as a whole, not trimmed
// to the known bits.
constexpr std::uint64_t kKnownFlags = flag::command | flag::option | flag::control | flag::shift;

struct Names {
  std::string_view key, lower, upper;
};
// The position matters: the entry at index i belongs to the Id with value i + 1, and its key is
// also the settings key. Reordering the rows would attach shortcuts to the wrong actions.
constexpr std::array<Names, 7> kNames{{
    {"openSettings", "settings", "Settings"},
    {"quickSwitch", "quick switch", "Quick switch"},
    {"workspaceSwitcher", "workspace switcher", "Workspace switcher"},
    {"captureCurrentSetup", "capture setup", "Capture setup"},
    {"newProfile", "new profile", "New profile"},
    {"hideApp", "hide app", "Hide app"},
    {"quitApp", "quit app", "Quit app"},
}};

// The order in which a re-registration goes through them.
constexpr std::array<GlobalHotKeyManager::Id, 7> kRegistrationOrder{
    GlobalHotKeyManager::quickSwitch,  GlobalHotKeyManager::workspaceSwitcher, GlobalHotKeyManager::captureCurrentSetup,
    GlobalHotKeyManager::openSettings, GlobalHotKeyManager::newProfile,        GlobalHotKeyManager::hideApp,
    GlobalHotKeyManager::quitApp};

}  // namespace

std::optional<AppShortcut> AppShortcut::fromJson(const json::Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto code = j.find("KeyCode");
  auto flags = j.find("ModifierFlags");
  // Lets through non-negative integers only. Without this test, a stored -1 would turn into a huge
  // unsigned value in the conversion below.
  auto whole = [](const json::Json& v) {
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
  };
  if (code == j.end() || flags == j.end() || !whole(*code) || !whole(*flags)) return std::nullopt;
  auto keyCode = code->get<std::uint64_t>();
  auto modifierFlags = flags->get<std::uint64_t>();
  // Zero is no usable key, and a code above 32 bits is refused before the narrowing cast could cut
  // it down to a different key.
  if (keyCode == 0 || keyCode > 0xffffffffu || (modifierFlags & ~kKnownFlags) != 0) return std::nullopt;
  return AppShortcut{static_cast<Keysym>(keyCode), modifierFlags};
}

json::Json AppShortcut::toJson() const {
  json::Json j = json::Json::object();
  j["KeyCode"] = keyCode;
  j["ModifierFlags"] = modifierFlags;
  return j;
}

std::string AppShortcut::displayText() const {
  std::string text = shortcutDisplayText(keyCode, modifiersFromMacFlags(modifierFlags));
  // A trailing plus sign is taken to mean modifiers without a key name, which is shown like an
  // empty text.
  return text.empty() || text.back() == '+' ? "Not Set" : text;
}

GlobalHotKeyManager::GlobalHotKeyManager(HotkeyBackend& backend, Settings& settings, Executor& main)
    : backend_(backend), settings_(settings), main_(main) {
  backend_.setPressHandler(kSignature, [this](const HotkeyPress& press) { handleHotkeyEvent(press); });
  // The weak pointer lets a task that is still queued when the manager is destroyed find that out
  // and do nothing, instead of using a dangling this.
  std::weak_ptr<bool> alive = alive_;
  settingsChanges_ = settings_.observeAll([this, alive](const std::string& changed) {
    // Only the seven shortcuts decide the grabs: other settings (a launch writes which workspace it
    // opened) change nothing here.
    if (std::none_of(kNames.begin(), kNames.end(), [&](const Names& n) { return n.key == changed; })) return;
    if (main_.isCurrent()) {
      handleUserDefaultsChange();
      return;
    }
    main_.post([this, alive] {
      if (alive.lock()) handleUserDefaultsChange();
    });
  });
}

GlobalHotKeyManager::~GlobalHotKeyManager() {
  // Both sources of new calls are cut off before the grabs are released, so that a settings change
  // does not register hotkeys again during the teardown.
  settingsChanges_.cancel();
  backend_.setPressHandler(kSignature, nullptr);
  unregisterAllHotkeys();
}

std::string_view GlobalHotKeyManager::key(Id id) { return kNames[id - 1].key; }

std::uint32_t GlobalHotKeyManager::carbonModifiers(std::uint64_t flags) { return modifiersFromMacFlags(flags); }

// A missing value and one that fromJson() refuses give the same empty result, so both count as not
// configured.
std::optional<AppShortcut> GlobalHotKeyManager::readShortcut(std::string_view key) const {
  auto value = settings_.object(key);
  return value ? AppShortcut::fromJson(*value) : std::nullopt;
}

void GlobalHotKeyManager::registerHotkey(Id id, Action action) {
  // Observers are told whatever the outcome, including a failure or a grab that was kept, and by
  // then problem() already gives the new state.
  grab(id, std::move(action));
  registrationObservers_.notify();
}

void GlobalHotKeyManager::grab(Id id, Action action) {
  const Names& n = kNames[id - 1];
  // Stored before any early return: a kept grab gets the new action, and a hotkey without a usable
  // shortcut is tried again by registerAllHotkeys() once the settings change.
  callbacks_[id - 1] = std::move(action);
  auto shortcut = readShortcut(n.key);
  // A grab of the same keys stays: letting go and taking them again would leave a moment in which
  // another program could take them.
  if (registered_[id - 1] && shortcut && held_[id - 1] == shortcut) return;
  // A hotkey registered again first lets go of its earlier grab, which nothing could release later.
  if (registered_[id - 1]) release(id);
  // Starts the attempt without an old message. A hotkey with no shortcut leaves it empty, since
  // being unset is not a problem to report.
  problems_[id - 1].clear();
  if (!shortcut) {
    log::line("⚠️ No " + std::string(n.lower) + " hotkey configured in UserDefaults");
    return;
  }
  // Refused before the backend is asked, so these keys are not taken from other programs even for
  // a moment.
  if (shortcutRefusal(shortcut->keyCode, carbonModifiers(shortcut->modifierFlags))) {
    log::line("🚫 The " + std::string(n.lower) + " hotkey " + shortcut->displayText() +
              " takes keys other programs use - not registered");
    problems_[id - 1] = kLeftToPrograms;
    return;
  }
  auto result = backend_.registerHotkey(shortcut->keyCode, carbonModifiers(shortcut->modifierFlags), {kSignature, id});
  if (result == HotkeyRegistration::registered) {
    registered_[id - 1] = true;
    // Remembers the shortcut that was actually grabbed; later calls compare the settings with it
    // to decide whether the grab can stay.
    held_[id - 1] = shortcut;
    log::line("✅ Registered global " + std::string(n.lower) + " hotkey: " + shortcut->displayText());
  } else {
    log::line("❌ Failed to register " + std::string(n.lower) + " hotkey: " + std::string(describe(result)));
    problems_[id - 1] = result == HotkeyRegistration::alreadyTaken ? kUsedElsewhere : kNotRegistered;
  }
}

std::optional<AppShortcut> GlobalHotKeyManager::builtInDefault(std::string_view key) {
  constexpr Keysym kSemicolon = 0x3b;
  constexpr Keysym kComma = 0x2c;
  constexpr Keysym kRightArrow = 0xff53;
  if (key == "quickSwitch") return AppShortcut{kSemicolon, flag::command};
  if (key == "workspaceSwitcher") return AppShortcut{kRightArrow, flag::control | flag::command};
  if (key == "newProfile") return AppShortcut{'n', flag::shift | flag::command};
  if (key == "captureCurrentSetup") return AppShortcut{'c', flag::option | flag::command};
  if (key == "openSettings") return AppShortcut{kComma, flag::command};
  return std::nullopt;
}

void GlobalHotKeyManager::storeDefaultsWhereUnset(Settings& settings) {
  for (const Names& n : kNames) {
    // Any stored value counts as set, even one that fromJson() would refuse, so nothing already in
    // the settings is overwritten. hideApp and quitApp have no built-in default and stay unset.
    if (settings.contains(std::string(n.key))) continue;
    if (auto value = builtInDefault(n.key)) settings.setJson(std::string(n.key), value->toJson());
  }
}

// An unknown key gives an empty text, the same as a hotkey without a problem.
std::string GlobalHotKeyManager::problem(std::string_view key) const {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i].key == key) return problems_[i];
  return {};
}

void GlobalHotKeyManager::release(Id id) {
  backend_.unregisterHotkey({kSignature, id});
  registered_[id - 1] = false;
  held_[id - 1].reset();
}

void GlobalHotKeyManager::unregisterAllHotkeys() {
  for (std::uint32_t id = 1; id <= 7; ++id)
    if (registered_[id - 1]) release(static_cast<Id>(id));
}

// Two passes are needed when shortcuts trade places. If quickSwitch and openSettings swap keys,
// both grabs differ from the settings and are released first; in a single pass quickSwitch would
// ask for keys that openSettings still holds.
void GlobalHotKeyManager::registerAllHotkeys() {
  // Grabs whose keys changed (or whose hotkey is gone) go first, so that keys moving from one
  // hotkey to another are free for it; unchanged grabs are kept.
  for (std::uint32_t id = 1; id <= 7; ++id)
    if (registered_[id - 1] && (!callbacks_[id - 1] || readShortcut(kNames[id - 1].key) != held_[id - 1]))
      release(static_cast<Id>(id));
  // Only hotkeys that were given an action take part. The action is passed as a copy, which grab()
  // then moves back into the same slot.
  for (Id id : kRegistrationOrder)
    if (callbacks_[id - 1]) registerHotkey(id, callbacks_[id - 1]);
}

void GlobalHotKeyManager::handleUserDefaultsChange() {
  log::line("🔄 UserDefaults changed - re-registering global hotkeys");
  registerAllHotkeys();
}

// The result tells whether the press belongs to this manager, not whether an action ran: true is
// returned as soon as the work is queued.
bool GlobalHotKeyManager::handleHotkeyEvent(const HotkeyPress& press) {
  if (press.hotkey.signature != kSignature) {
    log::line("🔄 GlobalHotKeyManager: Unknown signature " + std::to_string(press.hotkey.signature) + " for ID " +
              std::to_string(press.hotkey.id) + " - passing to next handler");
    return false;
  }
  std::weak_ptr<bool> alive = alive_;
  std::uint32_t id = press.hotkey.id;
  // The id is captured by value because press is a reference that may be gone when the task runs.
  main_.post([this, alive, id] {
    if (alive.lock()) dispatchHotkey(id);
  });
  return true;
}

void GlobalHotKeyManager::dispatchHotkey(std::uint32_t id) {
  // The id comes from the event, so it is checked before it serves as an index; 0 would wrap
  // around in id - 1.
  if (id < 1 || id > 7) return;
  log::line("⌨️ " + std::string(kNames[id - 1].upper) + " hotkey pressed");
  // A copy: the action may register its hotkey again.
  if (Action callback = callbacks_[id - 1]) callback();
}

}  // namespace lw

/*
 * Exports the engine's settings and shortcuts as JSON text and imports such a file again. Export
 * gathers the values into a Config and prints it. Import decodes the complete file into a Config
 * before it touches a setting, then loads the settings, stores the shortcuts and posts
 * configImported last. Action shortcuts are exported from the binder but imported into Settings;
 * the import itself binds nothing.
 */
#include "tiling-extras/config.h"

#include <fstream>
#include <sstream>

#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "geometry/ordered_window_actions.h"
#include "geometry/window_calculation.h"
#include "platform/hotkeys/key_codes.h"
#include "platform/hotkeys/shortcut_binder.h"
#include "tiling-extras/engine_notifications.h"

namespace lw {

namespace {

constexpr const char* kTodoShortcutKeys[] = {"toggleTodo", "reflowTodo"};

// Every object's members in sorted order, so the written file is stable.
json::Json sorted(const json::Json& j) {
  // Array elements keep their order, since position can carry meaning; only the members of objects
  // inside them are sorted.
  if (j.is_array()) {
    json::Json out = json::Json::array();
    for (const auto& v : j) out.push_back(sorted(v));
    return out;
  }
  if (!j.is_object()) return j;
  std::map<std::string, json::Json> members;
  for (auto it = j.begin(); it != j.end(); ++it) members.emplace(it.key(), sorted(it.value()));
  json::Json out = json::Json::object();
  for (auto& [k, v] : members) out[k] = std::move(v);
  return out;
}

Shortcut toShortcut(const StoredShortcut& s) { return {s.keyCode, s.modifierFlags}; }

}  // namespace

std::string Config::toJSONString() const {
  json::Json j = json::Json::object();
  // The member is named "bundleId" in the file, not after the field; fromJSONString requires
  // exactly this key.
  j["bundleId"] = appIdentity;
  json::Json d = json::Json::object();
  for (const auto& [k, v] : defaults) d[k] = v.toJson();
  j["defaults"] = std::move(d);
  json::Json s = json::Json::object();
  for (const auto& [k, v] : shortcuts) s[k] = v.toJson();
  j["shortcuts"] = std::move(s);
  j["version"] = version;
  return sorted(j).dump(2);
}

std::optional<std::string> Config::exportString(const Defaults& defaults, const Settings& settings,
                                                const ShortcutBinder& binder) {
  Config c;
  c.appIdentity = kAppIdentity;
  c.version = LARCHWISE_BUILD_NUMBER;
  // Without a build number there is no export at all, rather than a file with an empty version.
  if (c.version.empty()) return std::nullopt;
  for (WindowAction action : orderedWindowActions()) {
    std::string key(name(action));
    // An action without a bound shortcut gets no entry. Import leaves absent keys alone, so such a
    // file does not clear that action's stored shortcut elsewhere.
    if (auto s = binder.boundShortcut(key)) c.shortcuts[key] = toShortcut(*s);
  }
  for (const char* key : kTodoShortcutKeys)
    if (auto s = ShortcutBinder::readStored(settings, key)) c.shortcuts[key] = toShortcut(*s);
  for (const Default* setting : defaults.array()) c.defaults[setting->key()] = setting->toCodable();
  try {
    return c.toJSONString();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Config> Config::fromJSONString(std::string_view text) {
  try {
    json::Json j = json::parse(text);
    json::Reader r(j, "config");
    Config c;
    c.appIdentity = r.required<std::string>("bundleId");
    c.version = r.required<std::string>("version");
    auto shortcuts = r.required<json::Json>("shortcuts");
    auto defaults = r.required<json::Json>("defaults");
    // The loops below need keyed members, so an array or a number is rejected here; the exception
    // is caught below and becomes none.
    if (!shortcuts.is_object()) throw json::DecodingError("config.shortcuts", "expected an object");
    if (!defaults.is_object()) throw json::DecodingError("config.defaults", "expected an object");
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it)
      c.shortcuts[it.key()] = Shortcut::fromJson(it.value(), "config.shortcuts." + it.key());
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
      c.defaults[it.key()] = CodableDefault::fromJson(it.value(), "config.defaults." + it.key());
    return c;
  } catch (const std::exception&) {
    // The partly filled Config is dropped here, which is what lets importFile apply a file
    // completely or not at all.
    return std::nullopt;
  }
}

bool Config::importFile(const std::filesystem::path& file, Defaults& defaults, Settings& settings,
                        NotificationCenter& center) {
  // Binary mode gives the parser the file's bytes without newline translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  auto config = fromJSONString(text.str());
  if (!config) return false;

  // Walks the known settings, not the file's keys: unknown keys are ignored, and settings absent
  // from the file keep their values. This runs before the shortcuts are stored because
  // allowAnyShortcut, read next, must reflect a value loaded here.
  for (Default* setting : defaults.array())
    if (auto it = config->defaults.find(setting->key()); it != config->defaults.end()) setting->load(it->second);

  // A shortcut without a modifier would take a plain key from every application.
  bool allowAny = defaults.allowAnyShortcut.enabled();
  auto store = [&](const std::string& key) {
    auto it = config->shortcuts.find(key);
    if (it == config->shortcuts.end()) return;
    // With flags of 0 the masked result is 0 and the shortcut is skipped, unless allowAnyShortcut
    // is on. The key's earlier stored shortcut then stays, and the rest of the import goes on.
    if (!allowAny && (it->second.modifierFlags & mac_modifier_flag::all) == 0) {
      log::event("⌨️", "CONFIG", "Skipped imported shortcut without a modifier for " + key);
      return;
    }
    settings.setJson(key, it->second.toJson());
  };
  for (WindowAction action : orderedWindowActions()) store(std::string(name(action)));
  for (const char* key : kTodoShortcutKeys) store(key);

  // Posted last, so that observers find the imported settings and shortcuts already in place.
  center.post(engine_notification::configImported);
  return true;
}

Subscription rebuildAfterImport(WindowCalculationFactory& calculations, NotificationCenter& center) {
  // The factory is captured by reference and must outlive the observer.
  return center.addObserver(engine_notification::configImported,
                            [&calculations](const NotificationCenter::Payload&) { calculations.rebuild(); });
}

}  // namespace lw

/*
 * Answers typed reads from two JSON objects, the stored one first and then the defaults, and
 * persists changes through a backend. A read copies the value under the mutex and converts it
 * after unlocking. The setters all end in write, which validates, updates the stored object,
 * passes the whole of it to the backend and, with the lock released, notifies observers if the
 * effective value differs. Loading happens once, in the constructor.
 */
#include "base/settings.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "base/base64.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"

namespace lw {

using json::Json;

namespace {
constexpr const char* kDataKey = "$data";
constexpr const char* kDateKey = "$date";

bool isData(const Json& v) { return v.is_object() && v.size() == 1 && v.contains(kDataKey) && v[kDataKey].is_string(); }

std::optional<double> numberOf(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole text must be used up: "1.5" gives 1.5, "1.5 s" gives nothing. Empty text is
    // excluded because strtod would yield 0 with end already on the terminator.
    if (!s.empty() && end && *end == '\0') return d;
  }
  return std::nullopt;
}
}  // namespace

JsonFileSettingsBackend::JsonFileSettingsBackend(std::filesystem::path path) : path_(std::move(path)) {}

Json JsonFileSettingsBackend::load() {
  files::removeStaleTemporaries(path_.parent_path(), std::chrono::minutes(1));
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link is not mistaken for a missing file;
  // it goes on to the read below and is set aside when that fails.
  if (std::filesystem::symlink_status(path_, ec).type() == std::filesystem::file_type::not_found) return Json::object();
  std::string problem;
  if (auto text = files::readWholeFile(path_); !text) {
    problem = "cannot be read (" + text.error().message + ")";
  } else {
    try {
      Json j = json::parse(text.value());
      if (j.is_object()) return j;
      problem = "does not hold a JSON object";
    } catch (const json::DecodingError& e) {
      problem = "is damaged (" + std::string(e.what()) + ")";
    }
  }
  // The file stays the user's: it goes aside under a name no earlier copy holds, and while that
  // cannot be done nothing is written over it.
  auto aside = files::moveAside(path_, ".unreadable");
  if (aside) {
    log::event("⚠️", "SETTINGS",
               "Settings file " + path_.string() + " " + problem + "; kept as " + aside.value().string() +
                   ", starting from defaults");
  } else {
    // Nothing sets the flag back, so this backend skips each later save while Settings goes on
    // holding changes in memory.
    writable_ = false;
    log::event("⚠️", "SETTINGS",
               "Settings file " + path_.string() + " " + problem + " and cannot be set aside (" +
                   aside.error().message + "); changes will not be saved this session");
  }
  return Json::object();
}

void JsonFileSettingsBackend::save(const Json& all) {
  if (!writable_) return;
  auto r = files::writeAtomically(path_, all.dump(2), {.mode = files::kPrivateMode});
  // A failed write is only logged. The change stays in memory and goes out with the next
  // successful save, which writes the whole object.
  if (!r) log::event("⚠️", "SETTINGS", "Cannot save settings: " + r.error().message);
}

Settings::Settings(std::unique_ptr<SettingsBackend> backend)
    : backend_(std::move(backend)),
      stored_(std::make_unique<Json>(backend_->load())),
      defaults_(std::make_unique<Json>(Json::object())) {
  // The rest of the class searches and indexes stored_ as an object, so anything else a backend
  // returns is replaced by an empty one.
  if (!stored_->is_object()) *stored_ = Json::object();
}

// Defined here because destroying the Json pointers needs the complete type, which the header does
// not include.
Settings::~Settings() = default;

MemorySettingsBackend::MemorySettingsBackend() : stored_(std::make_unique<Json>(Json::object())) {}
MemorySettingsBackend::~MemorySettingsBackend() = default;

Json MemorySettingsBackend::load() { return *stored_; }

void MemorySettingsBackend::save(const Json& all) {
  *stored_ = all;
  ++saveCount_;
}

std::unique_ptr<Settings> Settings::inMemory() {
  return std::make_unique<Settings>(std::make_unique<MemorySettingsBackend>());
}

std::filesystem::path Settings::defaultFile(const std::filesystem::path& configHome) {
  return configHome / "larchwise" / "defaults.json";
}

// Merges by top-level key: a later call replaces the earlier default of the same name and keeps
// the others. Observers are not notified.
void Settings::registerDefaults(const Json& defaults) {
  std::lock_guard lock(mutex_);
  for (auto it = defaults.begin(); it != defaults.end(); ++it) (*defaults_)[it.key()] = it.value();
}

std::optional<Json> Settings::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (auto it = stored_->find(key); it != stored_->end()) return *it;
  if (auto it = defaults_->find(key); it != defaults_->end()) return *it;
  return std::nullopt;
}

bool Settings::contains(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return stored_->contains(key);
}

bool Settings::boolValue(std::string_view key) const {
  auto v = object(key);
  if (!v) return false;
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    if (s == "YES" || s == "true" || s == "TRUE" || s == "yes") return true;
  }
  // Other texts count only as numbers: "1" and "0.5" give true, "0" and "on" give false.
  auto n = numberOf(*v);
  return n && *n != 0;
}

std::int64_t Settings::integer(std::string_view key) const {
  auto v = object(key);
  if (!v) return 0;
  // Integers skip the detour through double, which would round large ones: 9007199254740993 would
  // come back as 9007199254740992.
  if (v->is_number_integer()) return v->get<std::int64_t>();
  auto n = numberOf(*v);
  // A number the type cannot hold (1e308, infinity, not a number) reads as none, never as UB.
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // 2^63 is one past the largest int64, hence >=, while -2^63 fits and passes. The cast below then
  // drops the fraction, so "2.9" reads as 2.
  if (!n || !std::isfinite(*n) || *n >= kLimit || *n < -kLimit) return 0;
  return static_cast<std::int64_t>(*n);
}

double Settings::doubleValue(std::string_view key) const {
  auto v = object(key);
  if (!v) return 0;
  return numberOf(*v).value_or(0);
}

std::optional<std::string> Settings::string(std::string_view key) const {
  auto v = object(key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return v->dump();
  return std::nullopt;
}

std::optional<std::vector<std::string>> Settings::stringArray(std::string_view key) const {
  auto v = object(key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : *v) {
    // One item that is not text makes the whole array read as absent.
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::string> Settings::data(std::string_view key) const {
  auto v = object(key);
  if (!v) return std::nullopt;
  if (isData(*v)) return base64::decode((*v)[kDataKey].get<std::string>());
  return std::nullopt;
}

std::optional<Date> Settings::date(std::string_view key) const {
  auto v = object(key);
  if (v && v->is_object() && v->size() == 1 && v->contains(kDateKey) && (*v)[kDateKey].is_number())
    return Date::fromReferenceSeconds((*v)[kDateKey].get<double>());
  return std::nullopt;
}

void Settings::setBool(std::string_view key, bool value) { write(key, Json(value)); }
void Settings::setInteger(std::string_view key, std::int64_t value) { write(key, Json(value)); }
void Settings::setDouble(std::string_view key, double value) { write(key, Json(value)); }
void Settings::setString(std::string_view key, std::string_view value) { write(key, Json(std::string(value))); }
void Settings::setStringArray(std::string_view key, const std::vector<std::string>& value) { write(key, Json(value)); }
void Settings::setData(std::string_view key, std::string_view bytes) {
  Json v = Json::object();
  v[kDataKey] = base64::encode(bytes);
  write(key, v);
}
void Settings::setDate(std::string_view key, Date value) {
  Json v = Json::object();
  v[kDateKey] = value.referenceSeconds();
  write(key, v);
}
void Settings::setJson(std::string_view key, const Json& value) {
  write(key, value.is_null() ? std::nullopt : std::optional<Json>(value));
}
void Settings::remove(std::string_view key) { write(key, std::nullopt); }

void Settings::write(std::string_view key, std::optional<Json> value) {
  std::string k(key);
  // Checked before anything changes: a value the file cannot hold must not stay in memory, where it
  // would make every later save fail.
  try {
    // The key is checked together with the value; for a removal, null takes the value's place.
    json::requireStorable(Json{{k, value.value_or(Json())}});
  } catch (const json::DecodingError& e) {
    throw std::invalid_argument("setting not stored: " + std::string(e.what()));
  }
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    auto effective = [&]() -> std::optional<Json> {
      if (auto it = stored_->find(k); it != stored_->end()) return *it;
      if (auto it = defaults_->find(k); it != defaults_->end()) return *it;
      return std::nullopt;
    };
    auto before = effective();
    bool storedBefore = stored_->contains(k);
    if (value) {
      (*stored_)[k] = *value;
    } else {
      stored_->erase(k);
    }
    // Saving under the lock keeps the backend's writes in the order of the changes, so a backend
    // must not call back into these settings. Removing a key that was not stored changes nothing
    // and skips the save.
    if (storedBefore || value) backend_->save(*stored_);
    // Storing 5 over a default of 5 is saved, yet the effective value stays 5 and nobody is
    // notified.
    changed = before != effective();
  }
  if (!changed) return;
  ObserverList<const std::string&>* list = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Map nodes keep their address as others are added, and no code here erases one, so the
    // pointer outlives the lock.
    if (auto it = observers_.find(k); it != observers_.end()) list = &it->second;
  }
  // Callbacks run without mutex_, so they can read or write settings themselves.
  if (list) list->notify(k);
  allObservers_.notify(k);
}

Subscription Settings::observe(std::string_view key, std::function<void(const std::string& key)> callback) {
  std::lock_guard lock(mutex_);
  auto it = observers_.find(key);
  if (it == observers_.end()) it = observers_.emplace(std::string(key), ObserverList<const std::string&>()).first;
  return it->second.add(std::move(callback));
}

Subscription Settings::observeAll(std::function<void(const std::string& key)> callback) {
  return allObservers_.add(std::move(callback));
}

Json Settings::snapshot() const {
  std::lock_guard lock(mutex_);
  return *stored_;
}

}  // namespace lw

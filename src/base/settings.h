#pragma once
// The user defaults: typed values under text keys, registered defaults, and change observation.
// Values are JSON; raw data is kept as {"$data": "<base64>"} so the file stays readable.
// The file backend keeps $XDG_CONFIG_HOME/larchwise/defaults.json, written atomically on each change.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/json_fwd.h"
#include "base/observers.h"

namespace lw {

class SettingsBackend {
 public:
  virtual ~SettingsBackend() = default;
  virtual json::Json load() = 0;                 // an object of every stored key
  virtual void save(const json::Json& all) = 0;  // the whole object
};

class MemorySettingsBackend final : public SettingsBackend {
 public:
  MemorySettingsBackend();
  ~MemorySettingsBackend() override;
  json::Json load() override;
  void save(const json::Json& all) override;
  int saveCount() const { return saveCount_; }

 private:
  std::unique_ptr<json::Json> stored_;  // an object
  int saveCount_ = 0;
};

class JsonFileSettingsBackend final : public SettingsBackend {
 public:
  explicit JsonFileSettingsBackend(std::filesystem::path path);
  // A missing file reads as empty. One that cannot be read or parsed is renamed aside to a free
  // "defaults.json.unreadable[-N]" and reads as empty; when even that fails, saves are skipped.
  json::Json load() override;
  void save(const json::Json& all) override;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool writable_ = true;
};

class Settings {
 public:
  explicit Settings(std::unique_ptr<SettingsBackend> backend);
  ~Settings();
  // An in-memory store, for tests.
  static std::unique_ptr<Settings> inMemory();
  static std::filesystem::path defaultFile(const std::filesystem::path& configHome);

  // Defaults answer reads of keys that hold no stored value; they are never written.
  void registerDefaults(const json::Json& defaults);

  // The stored value, else the registered default.
  std::optional<json::Json> object(std::string_view key) const;
  bool contains(std::string_view key) const;  // stored (not a default)

  // Conversions follow the user-defaults habits: numbers, booleans and numeric texts convert;
  // anything else reads as false / 0 / 0.0 / absent.
  bool boolValue(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;
  double doubleValue(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
  std::optional<std::string> data(std::string_view key) const;
  // Dates are kept as {"$date": <seconds since 2001-01-01 UTC>}; anything else is no date.
  std::optional<Date> date(std::string_view key) const;

  // A key or value that the file cannot hold as it is (text that is not UTF-8, nesting deeper than
  // json::kMaxNesting) throws std::invalid_argument naming the key path; nothing changes then.
  void setBool(std::string_view key, bool value);
  void setInteger(std::string_view key, std::int64_t value);
  void setDouble(std::string_view key, double value);
  void setString(std::string_view key, std::string_view value);
  void setStringArray(std::string_view key, const std::vector<std::string>& value);
  void setData(std::string_view key, std::string_view bytes);
  void setDate(std::string_view key, Date value);
  void setJson(std::string_view key, const json::Json& value);  // null removes
  void remove(std::string_view key);

  // Called (on the writing thread) after the effective value of `key` changed.
  [[nodiscard]] Subscription observe(std::string_view key, std::function<void(const std::string& key)> callback);
  // Called after any key's effective value changed.
  [[nodiscard]] Subscription observeAll(std::function<void(const std::string& key)> callback);

  // Every stored key and value.
  json::Json snapshot() const;

 private:
  void write(std::string_view key, std::optional<json::Json> value);

  std::unique_ptr<SettingsBackend> backend_;
  mutable std::mutex mutex_;
  // Held by pointer so this header stays free of the JSON library.
  std::unique_ptr<json::Json> stored_;    // an object
  std::unique_ptr<json::Json> defaults_;  // an object
  std::map<std::string, ObserverList<const std::string&>, std::less<>> observers_;
  ObserverList<const std::string&> allObservers_;
};

}  // namespace lw

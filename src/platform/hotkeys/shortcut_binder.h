#pragma once
// Binds the shortcut stored under a user-defaults key ({"keyCode", "modifierFlags"} in the stored
// key codes and flags, see mac_key_codes.h) to a block run on the main thread. Every binding is a
// grab on the one hotkey backend under the signature "LWTX"; a binding follows its key: when the
// stored value changes, the grab is taken again (or let go). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/observers.h"
#include "platform/hotkeys/hotkey_backend.h"

namespace lw {

class Executor;
class Settings;

struct StoredShortcut {
  std::int64_t keyCode = 0;
  std::uint64_t modifierFlags = 0;
  bool operator==(const StoredShortcut&) const = default;
};

class ShortcutBinder {
 public:
  static constexpr std::uint32_t kSignature = fourCharCode("LWTX");
  using Block = std::function<void()>;

  ShortcutBinder(HotkeyBackend& backend, Settings& settings, Executor& main);
  ~ShortcutBinder();
  ShortcutBinder(const ShortcutBinder&) = delete;
  ShortcutBinder& operator=(const ShortcutBinder&) = delete;

  // Replaces any binding under the key. A key without a usable shortcut stays bound, waiting for one.
  void bind(const std::string& key, Block block);
  void unbind(const std::string& key);
  // The shortcut grabbed for the key now; none when unbound, unset or refused.
  std::optional<StoredShortcut> boundShortcut(const std::string& key) const;

  // The stored form: both members integers; anything else is no shortcut.
  static std::optional<StoredShortcut> readStored(const Settings& settings, const std::string& key);

 private:
  struct Binding {
    std::uint32_t id = 0;
    Block block;
    std::optional<StoredShortcut> grabbed;
    Subscription watch;
  };
  void grab(const std::string& key, Binding& binding);
  void release(Binding& binding);

  HotkeyBackend& backend_;
  Settings& settings_;
  Executor& main_;
  std::map<std::string, Binding> bindings_;
  std::uint32_t nextId_ = 1;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

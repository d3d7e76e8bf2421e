/*
 * Keeps a hotkey registration in step with each bound settings key. Binding subscribes to the key
 * and grabs what is stored there; a later change posts a release and a fresh grab to the main
 * executor. A press comes back from the backend with the binding's id, which stays the same across
 * regrabs, and runs its block.
 */
#include "platform/hotkeys/shortcut_binder.h"

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/hotkeys/key_codes.h"

namespace lw {

ShortcutBinder::ShortcutBinder(HotkeyBackend& backend, Settings& settings, Executor& main)
    : backend_(backend), settings_(settings), main_(main) {
  backend_.setPressHandler(kSignature, [this](const HotkeyPress& press) {
    for (auto& [key, binding] : bindings_)
      if (binding.id == press.hotkey.id && binding.grabbed && binding.block) {
        auto block = binding.block;  // the block may rebind
        block();
        // Leaves the loop at once: the block may have erased the element the iterator stands on.
        return;
      }
  });
}

ShortcutBinder::~ShortcutBinder() {
  // The handler captures this, so it must leave the backend before the binder is gone.
  backend_.setPressHandler(kSignature, {});
  for (auto& [key, binding] : bindings_) release(binding);
}

std::optional<StoredShortcut> ShortcutBinder::readStored(const Settings& settings, const std::string& key) {
  auto value = settings.object(key);
  if (!value || !value->is_object()) return std::nullopt;
  auto code = value->find("keyCode");
  auto flags = value->find("modifierFlags");
  if (code == value->end() || flags == value->end() || !code->is_number_integer() || !flags->is_number_integer())
    return std::nullopt;
  if (flags->is_number_unsigned()) return StoredShortcut{code->get<std::int64_t>(), flags->get<std::uint64_t>()};
  auto signedFlags = flags->get<std::int64_t>();
  // A negative number is refused because the cast would turn -1 into a mask with every modifier
  // set.
  if (signedFlags < 0) return std::nullopt;
  return StoredShortcut{code->get<std::int64_t>(), static_cast<std::uint64_t>(signedFlags)};
}

void ShortcutBinder::bind(const std::string& key, Block block) {
  // The old binding would otherwise still hold the combination under its own id, and the same
  // shortcut would be refused as alreadyTaken.
  unbind(key);
  Binding& binding = bindings_[key];
  binding.id = nextId_++;
  binding.block = std::move(block);
  // The posted task can run after the binder is destroyed; this pointer has expired by then and is
  // tested before any member is touched.
  std::weak_ptr<int> alive = alive_;
  binding.watch = settings_.observe(key, [this, alive, key](const std::string&) {
    main_.post([this, alive, key] {
      if (!alive.lock()) return;
      // Looked up again by key, since the binding may have been removed or replaced while the task
      // waited.
      auto it = bindings_.find(key);
      if (it == bindings_.end()) return;
      // Released first, because the regrab uses the same id. If the new value is unusable, the
      // binding stays without a grab.
      release(it->second);
      grab(key, it->second);
    });
  });
  grab(key, binding);
}

void ShortcutBinder::unbind(const std::string& key) {
  auto it = bindings_.find(key);
  if (it == bindings_.end()) return;
  release(it->second);
  bindings_.erase(it);
}

std::optional<StoredShortcut> ShortcutBinder::boundShortcut(const std::string& key) const {
  auto it = bindings_.find(key);
  if (it == bindings_.end()) return std::nullopt;
  return it->second.grabbed;
}

void ShortcutBinder::grab(const std::string& key, Binding& binding) {
  auto stored = readStored(settings_, key);
  if (!stored) return;
  auto keysym = keysymForKeyCode(stored->keyCode);
  if (!keysym) {
    log::event("⌨️", "SHORTCUT",
               "Refused shortcut for " + key + ": unknown key code " + std::to_string(stored->keyCode));
    return;
  }
  auto result =
      backend_.registerHotkey(*keysym, modifiersFromMacFlags(stored->modifierFlags), {kSignature, binding.id});
  if (result != HotkeyRegistration::registered) {
    log::event("⌨️", "SHORTCUT", "Could not bind " + key + ": " + std::string(describe(result)));
    return;
  }
  // Set only on success: the press handler, boundShortcut() and release() all take an empty value
  // as not registered.
  binding.grabbed = stored;
}

void ShortcutBinder::release(Binding& binding) {
  if (!binding.grabbed) return;
  backend_.unregisterHotkey({kSignature, binding.id});
  binding.grabbed.reset();
}

}  // namespace lw

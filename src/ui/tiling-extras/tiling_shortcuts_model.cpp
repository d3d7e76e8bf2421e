/*
 * Decides which shortcuts the tiling page accepts and keeps them in the settings as key code and
 * modifier flags. A pressed key arrives at TilingShortcutRecorderModel::record() as a keysym, is
 * converted to the stored form, passes the current validator and is then written.
 * ShortcutValidator::refusal() fixes the order of the checks, and its subclasses replace single
 * checks. ShortcutPrefsModel picks the standard or the pass-through validator, follows the
 * setting's notification and hands each replacement to its callback.
 */
#include "ui/tiling-extras/tiling_shortcuts_model.h"

#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "hotkeys/hotkey_text.h"
#include "platform/hotkeys/key_codes.h"
#include "platform/hotkeys/shortcut_binder.h"
#include "tiling-extras/engine_notifications.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"

namespace lw {

using A = WindowAction;

const std::array<RecorderBinding, 41>& shortcutPageRecorders() {
  // Each outlet name has to match the recorder's name on the page, and some differ from the
  // action's: "makeLargerShortcutView" records A::larger.
  static const std::array<RecorderBinding, 41> table{{
      {"leftHalfShortcutView", A::leftHalf},
      {"rightHalfShortcutView", A::rightHalf},
      {"centerHalfShortcutView", A::centerHalf},
      {"topHalfShortcutView", A::topHalf},
      {"bottomHalfShortcutView", A::bottomHalf},
      {"topLeftShortcutView", A::topLeft},
      {"topRightShortcutView", A::topRight},
      {"bottomLeftShortcutView", A::bottomLeft},
      {"bottomRightShortcutView", A::bottomRight},
      {"nextDisplayShortcutView", A::nextDisplay},
      {"previousDisplayShortcutView", A::previousDisplay},
      {"makeLargerShortcutView", A::larger},
      {"makeSmallerShortcutView", A::smaller},
      {"maximizeShortcutView", A::maximize},
      {"almostMaximizeShortcutView", A::almostMaximize},
      {"maximizeHeightShortcutView", A::maximizeHeight},
      {"centerShortcutView", A::center},
      {"restoreShortcutView", A::restore},
      {"firstThirdShortcutView", A::firstThird},
      {"firstTwoThirdsShortcutView", A::firstTwoThirds},
      {"centerThirdShortcutView", A::centerThird},
      {"centerTwoThirdsShortcutView", A::centerTwoThirds},
      {"lastTwoThirdsShortcutView", A::lastTwoThirds},
      {"lastThirdShortcutView", A::lastThird},
      {"moveLeftShortcutView", A::moveLeft},
      {"moveRightShortcutView", A::moveRight},
      {"moveUpShortcutView", A::moveUp},
      {"moveDownShortcutView", A::moveDown},
      {"firstFourthShortcutView", A::firstFourth},
      {"secondFourthShortcutView", A::secondFourth},
      {"thirdFourthShortcutView", A::thirdFourth},
      {"lastFourthShortcutView", A::lastFourth},
      {"firstThreeFourthsShortcutView", A::firstThreeFourths},
      {"centerThreeFourthsShortcutView", A::centerThreeFourths},
      {"lastThreeFourthsShortcutView", A::lastThreeFourths},
      {"topLeftSixthShortcutView", A::topLeftSixth},
      {"topCenterSixthShortcutView", A::topCenterSixth},
      {"topRightSixthShortcutView", A::topRightSixth},
      {"bottomLeftSixthShortcutView", A::bottomLeftSixth},
      {"bottomCenterSixthShortcutView", A::bottomCenterSixth},
      {"bottomRightSixthShortcutView", A::bottomRightSixth},
  }};
  return table;
}

// Valid means that the shared hotkey rules name no reason to refuse. The stored Mac-style flags
// are converted first, because those rules work on X modifier bits.
bool ShortcutValidator::isShortcutValid(const Shortcut& shortcut) const {
  auto keysym = keysymForKeyCode(shortcut.keyCode);
  return !shortcutRefusal(keysym.value_or(0), modifiersFromMacFlags(shortcut.modifierFlags));
}

std::optional<std::string> ShortcutValidator::systemUse(const Shortcut&) const { return std::nullopt; }

std::optional<std::string> ShortcutValidator::menuUse(const Shortcut&) const { return std::nullopt; }

std::optional<std::string> ShortcutValidator::refusal(const Shortcut& shortcut) const {
  if (!isShortcutValid(shortcut)) {
    // Alt on a letter or an arrow has a reason of its own; everything else lacks Super or Alt.
    const auto modifiers = modifiersFromMacFlags(shortcut.modifierFlags);
    // The reason is worked out again because isShortcutValid() answers only yes or no. It is
    // passed on only when Alt is held: a refused combination with just Control gets the
    // Super-or-Alt message. That message also covers a subclass that refuses where the shared
    // rules would not.
    auto why = shortcutRefusal(keysymForKeyCode(shortcut.keyCode).value_or(0), modifiers);
    return why && (modifiers & hotkey_modifier::alt) ? *why : std::string(kShortcutNeedsModifier);
  }
  // The first refusal wins, so the menu check runs only after the system check has passed.
  if (auto why = systemUse(shortcut)) return why;
  return menuUse(shortcut);
}

std::optional<std::string> StandardShortcutValidator::systemUse(const Shortcut& shortcut) const {
  // Without a backend nothing can be tested, and the shortcut passes this check.
  if (!backend_) return std::nullopt;
  auto keysym = keysymForKeyCode(shortcut.keyCode);
  if (!keysym) return std::string(kShortcutUnknownKey);
  // The test grab uses a signature of its own, which keeps its id apart from ids under other
  // signatures.
  HotkeyId probe{kSignature, 1};
  auto result = backend_->registerHotkey(*keysym, modifiersFromMacFlags(shortcut.modifierFlags), probe);
  // Given back at once: the grab serves only as a question, and holding it would keep the
  // combination from its real binding.
  if (result == HotkeyRegistration::registered) backend_->unregisterHotkey(probe);
  if (result == HotkeyRegistration::alreadyTaken) return std::string(kShortcutUsedElsewhere);
  return std::nullopt;  // a display without grabs cannot tell; the binding reports it later
}

TilingShortcutRecorderModel::TilingShortcutRecorderModel(Settings& settings, std::string key,
                                                         std::shared_ptr<const ShortcutValidator> validator)
    : settings_(settings), key_(std::move(key)), validator_(std::move(validator)) {}

std::optional<Shortcut> TilingShortcutRecorderModel::current() const {
  auto stored = ShortcutBinder::readStored(settings_, key_);
  if (!stored) return std::nullopt;
  return Shortcut{stored->keyCode, stored->modifierFlags};
}

// Empty covers three cases alike: nothing stored, a key code without a keysym, and a combination
// that has no text form.
std::string TilingShortcutRecorderModel::text() const {
  auto shortcut = current();
  if (!shortcut) return {};
  auto keysym = keysymForKeyCode(shortcut->keyCode);
  if (!keysym) return {};
  return workspaceHotkeyText(*keysym, modifiersFromMacFlags(shortcut->modifierFlags)).value_or("");
}

// Nothing is written until every check has passed, so a refusal leaves the stored shortcut as it
// was.
std::optional<std::string> TilingShortcutRecorderModel::record(Keysym keysym, std::uint32_t modifiers) {
  auto code = keyCodeForKeysym(keysym);
  if (!code) return std::string(kShortcutUnknownKey);
  Shortcut shortcut{*code, macFlagsFromModifiers(modifiers)};
  // Recording the stored shortcut again must not fail on the engine's own grab of it.
  if (shortcut == current()) return std::nullopt;
  // With no validator set, every key that has a key code is stored.
  if (validator_)
    if (auto why = validator_->refusal(shortcut)) return why;
  settings_.setJson(key_, shortcut.toJson());
  return std::nullopt;
}

void TilingShortcutRecorderModel::clear() { settings_.remove(key_); }

ShortcutPrefsModel::ShortcutPrefsModel(NotificationCenter& center, bool allowAnyShortcut, HotkeyBackend* backend,
                                       std::function<void(const std::shared_ptr<const ShortcutValidator>&)> apply)
    : backend_(backend), apply_(std::move(apply)) {
  // Only the pass-through validator is announced during construction, so the callback must already
  // be usable then. The standard one is set silently, and whoever builds the recorders has to take
  // it from validator().
  if (allowAnyShortcut)
    use(std::make_shared<PassthroughShortcutValidator>());
  else
    validator_ = std::make_shared<StandardShortcutValidator>(backend_);
  toggle_ = center.addObserver(engine_notification::allowAnyShortcutToggle, [this](const json::Json& payload) {
    // A payload that is not a boolean changes nothing, and the validator in use stays.
    if (!payload.is_boolean()) return;
    if (payload.get<bool>())
      use(std::make_shared<PassthroughShortcutValidator>());
    else
      use(std::make_shared<StandardShortcutValidator>(backend_));
  });
}

void ShortcutPrefsModel::use(std::shared_ptr<const ShortcutValidator> validator) {
  validator_ = std::move(validator);
  if (apply_) apply_(validator_);
}

std::string ShortcutPrefsModel::toggleShowMore() {
  // Flipped first, so the title fits the new state: the first call shows the extra rows and
  // answers the "less" title.
  additionalShown_ = !additionalShown_;
  return additionalShown_ ? kShowLessTitle : kShowMoreTitle;
}

}  // namespace lw

/*
 * Turns the row's controls into writes to one bound deeplink, and derives its texts, symbols and
 * icon source from that link whenever they are asked for. Setters go through edit(), which changes
 * a copy and writes the whole link back. Opening and testing hand the link to the launcher, whose
 * answers are posted to the main executor and dropped there if the model is gone. The test result
 * belongs to one URL: linkMayHaveChanged() compares the bound URL with seenURL_, so after a change
 * from elsewhere it has to run before the mark is read.
 */
#include "ui/editor/quick_link_row_model.h"

#include "base/executor.h"
#include "base/log.h"
#include "integrations/app_presets.h"
#include "integrations/deeplink_launcher.h"
#include "spaces/monitor_labels.h"
#include "store/store_services.h"

namespace lw {

// linkIconAppPath() calls the identity lookup unchecked, and an empty std::function would throw,
// so a missing one is replaced here. profileApps gets no such default and must be set by the
// caller.
QuickLinkRowModel::QuickLinkRowModel(Dependencies deps) : deps_(std::move(deps)) {
  if (!deps_.appIdentityAtPath) deps_.appIdentityAtPath = MonitorLabels::appIdentityForAppPath;
  // The URL the row is first shown with counts as seen: only later changes reset the mark.
  seenURL_ = link().url;
}

// Releases alive_, the one strong reference, which expires the weak pointers in callbacks still
// under way. They test it on the main executor, so the model has to be destroyed on that thread
// too.
QuickLinkRowModel::~QuickLinkRowModel() = default;

void QuickLinkRowModel::notify() {
  if (deps_.changed) deps_.changed();
}

// Starts from a fresh read each time, so a change to one field carries along what earlier edits
// wrote to the others. Nothing reaches the binding before set().
template <class F>
void QuickLinkRowModel::edit(F change) {
  QuickLink link = deps_.quickLink();
  change(link);
  deps_.quickLink.set(link);
}

// With "a" seen and tested, binding "b" makes the result unknown; returning to "a" after that
// leaves it unknown until the next test.
void QuickLinkRowModel::linkMayHaveChanged() {
  std::string url = link().url;
  if (url == seenURL_) return;
  seenURL_ = std::move(url);
  validation_ = ValidationResult::unknown;
}

void QuickLinkRowModel::setLinkEnabled(bool enabled) {
  edit([enabled](QuickLink& l) { l.isEnabled = enabled; });
}

void QuickLinkRowModel::toggleAutoOpen() {
  edit([](QuickLink& l) { l.autoOpenOnProfileSwitch = !l.autoOpenOnProfileSwitch; });
}

void QuickLinkRowModel::togglePinned() {
  edit([](QuickLink& l) { l.isPinned = !l.isPinned; });
}

const char* QuickLinkRowModel::boltSymbol() const {
  return link().autoOpenOnProfileSwitch ? "bolt.fill" : "bolt.slash";
}

const char* QuickLinkRowModel::boltTooltip() const {
  return link().autoOpenOnProfileSwitch ? "Runs when the workspace launches \u2014 click to turn off"
                                        : "Doesn't run when the workspace launches \u2014 click to turn on";
}

const char* QuickLinkRowModel::boltAccessibleValue() const { return link().autoOpenOnProfileSwitch ? "On" : "Off"; }

void QuickLinkRowModel::beginEditingName() { isEditingName_ = true; }

void QuickLinkRowModel::endEditingName() { isEditingName_ = false; }

void QuickLinkRowModel::setName(const std::string& name) {
  edit([&name](QuickLink& l) { l.name = name; });
}

void QuickLinkRowModel::setHovered(bool hovered) { isHovered_ = hovered; }

std::optional<std::string> QuickLinkRowModel::presetBadgeLabel() const {
  const QuickLink l = link();
  // Both values are dereferenced below. An application without a preset, or an action id its
  // preset doesn't have, also ends in no badge.
  if (!l.appIdentity || !l.presetActionId) return std::nullopt;
  const auto preset = AppPreset::presetForAppIdentity(*l.appIdentity);
  if (!preset) return std::nullopt;
  const PresetAction* action = preset->action(*l.presetActionId);
  if (!action) return std::nullopt;
  return action->badgeLabel;
}

std::optional<std::string> QuickLinkRowModel::linkIconAppPath() const {
  const QuickLink l = link();
  // Without this return, a link with no application would match the first app whose lookup finds
  // no identity, since two empty optionals compare equal.
  if (!l.appIdentity) return std::nullopt;
  for (const auto& app : deps_.profileApps())
    if (deps_.appIdentityAtPath(app.path) == l.appIdentity) return app.path;
  return std::nullopt;
}

std::string QuickLinkRowModel::shortcutText() const { return link().keyboardShortcut.value_or(""); }

void QuickLinkRowModel::setShortcutText(const std::string& text) {
  edit([&text](QuickLink& l) { l.keyboardShortcut = text.empty() ? std::nullopt : std::optional<std::string>(text); });
}

void QuickLinkRowModel::setURL(const std::string& url) {
  edit([&url](QuickLink& l) { l.url = url; });
  // Resets the mark as part of the keystroke; writing the same URL again keeps the result.
  linkMayHaveChanged();
}

const char* QuickLinkRowModel::validationSymbol() const {
  switch (validation_) {
    case ValidationResult::valid:
      return "checkmark.circle";
    case ValidationResult::invalid:
      return "xmark.circle";
    case ValidationResult::unknown:
      break;
  }
  return "questionmark.circle";
}

void QuickLinkRowModel::openLink() {
  // Out of the way first, whatever the link then does.
  if (deps_.minimizeMainWindow) deps_.minimizeMainWindow();
  const QuickLink l = link();
  deps_.analytics.track(kOpenedEvent,
                        {{"source", std::string("sidebar")}, {"is_preset", l.presetActionId.has_value()}});
  // The answer may come after the row is gone, so the callback carries a weak pointer and its own
  // reference to the executor, and touches no member until expired() has been checked.
  std::weak_ptr<int> alive = alive_;
  Executor& main = deps_.main;
  deps_.launcher.fire(l, deps_.profileApps(), DeeplinkTrigger::click,
                      [this, alive, &main, name = l.name](std::optional<std::string> error) {
                        if (!error) return;
                        main.post([this, alive, name, text = std::move(*error)] {
                          if (alive.expired()) return;
                          // Nobody would see the window while it stays minimised.
                          if (deps_.restoreMainWindow) deps_.restoreMainWindow();
                          log::event("\u26A0\uFE0F", "DEEPLINK", "couldn't open \"" + name + "\": " + text);
                        });
                      });
}

void QuickLinkRowModel::testLink() {
  const QuickLink l = link();
  std::weak_ptr<int> alive = alive_;
  Executor& main = deps_.main;
  deps_.launcher.fire(l, deps_.profileApps(), DeeplinkTrigger::click,
                      [this, alive, &main, tested = l.url](std::optional<std::string> error) {
                        main.post([this, alive, tested, failed = error.has_value()] {
                          if (alive.expired()) return;
                          // A result speaks only for the URL it tested.
                          linkMayHaveChanged();
                          // The call above brings seenURL_ up to date first; otherwise the next
                          // refresh would take the URL for a new one and wipe this result. If "a"
                          // was tested and the field now holds "b", the answer is dropped and the
                          // mark stays unknown.
                          if (link().url == tested)
                            validation_ = failed ? ValidationResult::invalid : ValidationResult::valid;
                          notify();
                        });
                      });
}

void QuickLinkRowModel::copyURL() {
  if (deps_.copyText) deps_.copyText(link().url);
}

const char* QuickLinkRowModel::pinMenuLabel() const {
  return link().isPinned ? "Unpin from Tray Menu" : "Pin to Tray Menu";
}

const char* QuickLinkRowModel::autoOpenMenuLabel() const {
  return link().autoOpenOnProfileSwitch ? "Don't Run When Workspace Launches" : "Run When Workspace Launches";
}

}  // namespace lw

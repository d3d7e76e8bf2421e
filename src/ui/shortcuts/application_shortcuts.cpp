/*
 * Keeps one QShortcut for each app-wide command that has both an action and a usable key sequence.
 * The constructor builds the set from the settings; a later change to one of the four keys queues
 * a rebuild on the main executor, which deletes the whole set and makes it anew.
 */
#include "ui/shortcuts/application_shortcuts.h"

#include <QShortcut>
#include <QWidget>

#include "base/executor.h"
#include "base/settings.h"
#include "ui/shortcuts/shortcut_recorder_view.h"

namespace lw {

namespace {

// The order must match the actions array in rebuild(), since the two are paired by index.
constexpr GlobalHotKeyManager::Id kIds[] = {GlobalHotKeyManager::newProfile, GlobalHotKeyManager::openSettings,
                                            GlobalHotKeyManager::hideApp, GlobalHotKeyManager::quitApp};

bool isOurs(std::string_view key) {
  for (auto id : kIds)
    if (GlobalHotKeyManager::key(id) == key) return true;
  return false;
}

}  // namespace

ApplicationShortcuts::ApplicationShortcuts(Settings& settings, Executor& main, QWidget& host, Actions actions)
    : settings_(settings), main_(main), host_(&host), actions_(std::move(actions)) {
  // A reset removes several keys in a row: one rebuild on the main thread serves them all.
  changes_ = settings_.observeAll([this, alive = std::weak_ptr<bool>(alive_)](const std::string& key) {
    if (!isOurs(key)) return;
    main_.post([this, alive] {
      // The flag is touched only on the main executor. If four removals are queued together, the
      // first posts the rebuild and the other three find it pending.
      if (!alive.lock() || rebuildPending_) return;
      rebuildPending_ = true;
      main_.post([this, alive] {
        if (!alive.lock()) return;
        rebuildPending_ = false;
        rebuild();
      });
    });
  });
  rebuild();
}

ApplicationShortcuts::~ApplicationShortcuts() {
  // The host may have deleted its child shortcuts already; their QPointers are then null.
  for (auto& shortcut : shortcuts_) delete shortcut.data();
}

void ApplicationShortcuts::rebuild() {
  // Old shortcuts go first, because Qt treats two active ones with the same sequence as ambiguous
  // and does not emit activated for them.
  for (auto& shortcut : shortcuts_) delete shortcut.data();
  shortcuts_.clear();
  if (!host_) return;
  const std::function<void()>* actions[] = {&actions_.newWorkspace, &actions_.openSettings, &actions_.hideWindows,
                                            &actions_.quit};
  for (std::size_t i = 0; i < std::size(kIds); ++i) {
    const auto id = kIds[i];
    const auto* action = actions[i];
    if (!*action) continue;
    const auto key = GlobalHotKeyManager::key(id);
    std::optional<AppShortcut> stored;
    if (auto value = settings_.object(key)) stored = AppShortcut::fromJson(*value);
    const QKeySequence sequence = keySequenceFor(stored);
    if (sequence.isEmpty()) continue;
    auto* shortcut = new QShortcut(sequence, host_);
    shortcut->setContext(Qt::ApplicationShortcut);
    shortcut->setObjectName(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    connect(shortcut, &QShortcut::activated, this, [run = *action] { run(); });
    shortcuts_.push_back(shortcut);
  }
}

}  // namespace lw

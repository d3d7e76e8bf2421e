/*
 * Turns the store's workspaces and the fixed commands into a QMenu, and routes each click to the
 * capture request or to a callback from Dependencies. Two flags steer the rebuilds: menuStale_
 * says that the actions no longer match the store, menuRebuildPending_ that a queued rebuild is
 * already on its way. The capture panel follows AppState's request through a subscription, and the
 * event filter clears that request when the panel is closed by other means.
 */
#include "app/status_bar_manager.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "app/app_icon.h"
#include "app/app_state.h"
#include "app/status_menu_model.h"
#include "base/log.h"
#include "model/browser_profile.h"
#include "store/profile_manager.h"
#include "ui/common/profile_icon_view.h"
#include "ui/common/symbol_catalogue.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

// Coordinates below are in 16 × 16 logical units whatever the ratio: at ratio 2 the pixmap holds
// 32 × 32 pixels and the painter scales to it.
QIcon drawMenuIcon(const WorkspaceMenuIcon& icon, const QColor& ink, qreal ratio) {
  QPixmap pixmap(QSize(16, 16) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = qColor(icon.color);
  fill.setAlphaF(0.25);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(0, 0, 16, 16));
  if (icon.kind == WorkspaceMenuIcon::Kind::emoji) {
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::fromStdString(icon.text));
  } else if (icon.kind == WorkspaceMenuIcon::Kind::symbol) {
    // Centred in the circle: 3 + 10 + 3 = 16. The circleOnly kind takes neither branch and keeps
    // the bare circle.
    painter.drawPixmap(QRect(3, 3, 10, 10), tintedSymbol(icon.text, 10, ink, ratio));
  }
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

// Workspaces share a few colours and symbols: each look is drawn once.
QIcon StatusBarManager::menuIcon(const WorkspaceMenuIcon& icon) {
  const qreal ratio = qApp->devicePixelRatio();
  const QColor ink = QApplication::palette().color(QPalette::Text);
  // The key holds everything drawMenuIcon() depends on, ink and ratio included, so a changed
  // palette or screen scale leads to a new drawing and not to an outdated one.
  const QString key = QString::number(static_cast<int>(icon.kind)) + '|' + QString::fromStdString(icon.text) + '|' +
                      QString::number(static_cast<int>(icon.color)) + '|' + ink.name(QColor::HexArgb) + '|' +
                      QString::number(ratio);
  auto it = iconCache_.find(key);
  if (it == iconCache_.end()) it = iconCache_.insert(key, drawMenuIcon(icon, ink, ratio));
  return *it;
}

QIcon StatusBarManager::fixedIcon(const std::string& symbol) {
  // The prefix keeps these keys apart from those of menuIcon(), which begin with a number.
  const QString key = "symbol|" + QString::fromStdString(symbol);
  auto it = iconCache_.find(key);
  if (it == iconCache_.end()) it = iconCache_.insert(key, symbolIcon(symbol));
  return *it;
}

StatusBarManager::StatusBarManager(Dependencies deps) : deps_(std::move(deps)), menu_(std::make_unique<QMenu>()) {
  // Built when it is about to open: thousands of workspaces cost nothing until then.
  connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
    if (menuStale_) rebuildMenu();
  });
  // With showTrayIcon false the desktop is not even asked, and trayAvailable() reports false.
  trayAvailable_ = deps_.showTrayIcon && QSystemTrayIcon::isSystemTrayAvailable();
  if (deps_.showTrayIcon) {
    if (trayAvailable_) {
      tray_ = new QSystemTrayIcon(applicationIcon(), this);
      tray_->setToolTip("Larchwise");
      // The tray icon does not take ownership of the menu; menu_ keeps it.
      tray_->setContextMenu(menu_.get());
      // A left click opens the same menu, as the menu-bar item does.
      connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
      });
      // Some tray hosts read the menu without announcing that it opens: theirs is kept built.
      rebuildMenu();
      tray_->show();
    } else {
      log::event("\u26A0\uFE0F", "App", "no system tray on this desktop; the main window stays the way in");
    }
  }
  storeChanges_ = deps_.store.observeDidChange([this](ProfileManager::Property property) {
    using P = ProfileManager::Property;
    // A stale menu is left alone here, because its actions belong to an older list; the coming
    // rebuild reads the selection itself.
    if (property == P::selectedProfileId) {
      // Only the check mark moves; nothing is rebuilt.
      if (!menuStale_) markSelection();
      return;
    }
    if (property != P::profiles) return;
    menuStale_ = true;
    // Without a tray the stale flag is enough, as aboutToShow rebuilds. With one, the pending flag
    // folds a burst into one rebuild: three changes before the event loop runs queue a single
    // call.
    if (!tray_ || menuRebuildPending_) return;
    // After the change is done (a menu action may be what changed it).
    menuRebuildPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          menuRebuildPending_ = false;
          // The menu may have been opened, and so rebuilt, since this call was queued.
          if (menuStale_) rebuildMenu();
        },
        Qt::QueuedConnection);
  });
  captureSubscription_ = deps_.appState.subscribeShowCaptureDialog([this](bool show) {
    if (show) {
      showCapturePanel();
    } else {
      closeCapturePanel();
    }
  });
}

StatusBarManager::~StatusBarManager() {
  // Both subscriptions end before anything is torn down, so no callback reaches a half-destroyed
  // manager. The panel has no parent widget to delete it, so an open one is deleted here, with the
  // filter off first.
  storeChanges_.cancel();
  captureSubscription_.cancel();
  if (captureWindow_) {
    captureWindow_->removeEventFilter(this);
    delete captureWindow_.data();
  }
}

void StatusBarManager::markSelection() {
  const auto& selected = deps_.store.selectedProfileId();
  for (const auto& [id, action] : workspaceActions_) action->setChecked(selected == id);
}

void StatusBarManager::rebuildMenu() {
  menuStale_ = false;
  // Goes before menu_->clear(), which deletes the actions the menu owns; the raw pointers kept
  // here would otherwise dangle.
  workspaceActions_.clear();
  menu_->clear();
  const auto items = buildStatusMenu({deps_.store.profiles(), deps_.store.paths().sidebarOrderFile(),
                                      deps_.store.selectedProfileId(), static_cast<bool>(deps_.makeCaptureView),
                                      [](const std::string& name) { return findSymbol(name) != nullptr; },
                                      !deps_.feedbackAvailable || deps_.feedbackAvailable()});
  for (const auto& item : items) {
    using Kind = StatusMenuItem::Kind;
    using Action = StatusMenuItem::Action;
    if (item.kind == Kind::separator) {
      menu_->addSeparator();
      continue;
    }
    if (item.kind == Kind::header) {
      menu_->addSection(tr(item.title.c_str()));
      continue;
    }
    QAction* action = menu_->addAction(QString::fromStdString(item.title));
    action->setEnabled(item.enabled);
    if (item.icon) {
      action->setIcon(menuIcon(*item.icon));
    } else if (!item.symbol.empty()) {
      action->setIcon(fixedIcon(item.symbol));
    }
    if (item.kind == Kind::workspace) {
      action->setCheckable(true);
      action->setChecked(item.checked);
      if (item.workspace) workspaceActions_.emplace_back(*item.workspace, action);
    }
    // The handler keeps the id and looks the workspace up at the click. If it was deleted after
    // the menu was built, the click does nothing.
    const auto id = item.workspace;
    connect(action, &QAction::triggered, this, [this, kind = item.action, id] {
      switch (kind) {
        case Action::activateWorkspace:
          if (const BrowserProfile* p = id ? deps_.store.profile(*id) : nullptr) {
            // A copy, since p points into the store and the activation may change what is stored
            // there.
            const BrowserProfile copy = *p;
            if (deps_.activateWorkspace) deps_.activateWorkspace(copy);
          }
          break;
        case Action::captureSetup:
          // Only raises the request; the subscription made in the constructor opens the panel.
          deps_.appState.setShowCaptureDialog(true);
          break;
        case Action::settings:
          // Queued, so the window opens after the menu has finished handling the click. The same
          // holds for showApp below.
          QMetaObject::invokeMethod(
              this,
              [this] {
                if (deps_.showPreferences) deps_.showPreferences();
              },
              Qt::QueuedConnection);
          break;
        case Action::showApp:
          QMetaObject::invokeMethod(
              this,
              [this] {
                if (deps_.showMainWindow) deps_.showMainWindow();
              },
              Qt::QueuedConnection);
          break;
        case Action::sendFeedback:
          if (deps_.sendFeedback) deps_.sendFeedback();
          break;
        case Action::quit:
          if (deps_.quit) deps_.quit();
          break;
        case Action::none:
          break;
      }
    });
  }
}

void StatusBarManager::showCapturePanel() {
  // Keeps it to one panel at a time. The old one is closed with its filter off, so the request is
  // not reset by it.
  closeCapturePanel();
  if (!deps_.makeCaptureView) {
    log::event("\u26A0\uFE0F", "App", "the capture window is not available in this build yet");
    // Takes the request back, or it would stay true with no panel on screen.
    deps_.appState.setShowCaptureDialog(false);
    return;
  }
  auto* panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  panel->setObjectName("capturePanel");
  // Closing the panel also deletes it, which is why captureWindow_ is a QPointer and no close path
  // deletes it by hand.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout reparents the view to the panel, which then owns it; hence the release().
  layout->addWidget(deps_.makeCaptureView().release());
  panel->resize(kCaptureWidth, kCaptureHeight);
  // On an available area of 1920 × 1040 at the origin the centre is (959, 519) and the panel's own
  // is (239, 159), so it lands at (720, 360). The resize has to come first.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    panel->move(screen->availableGeometry().center() - panel->rect().center());
  panel->installEventFilter(this);
  captureWindow_ = panel;
  panel->show();
  panel->raise();
  panel->activateWindow();
}

void StatusBarManager::closeCapturePanel() {
  if (!captureWindow_) return;
  QWidget* panel = captureWindow_;
  captureWindow_ = nullptr;
  // Off the filter first, so this close is not taken for the panel closing itself.
  panel->removeEventFilter(this);
  panel->close();
}

bool StatusBarManager::eventFilter(QObject* watched, QEvent* event) {
  // Reached when the panel is closed other than through closeCapturePanel(). The pointer is
  // cleared before the request, so a closeCapturePanel() set off by that change finds nothing left
  // to close. The event is not swallowed, and the close goes on.
  if (event->type() == QEvent::Close && watched == captureWindow_) {
    captureWindow_ = nullptr;
    if (deps_.appState.showCaptureDialog()) deps_.appState.setShowCaptureDialog(false);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lw

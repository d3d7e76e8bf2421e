/*
 * Puts Qt widgets behind the window interfaces that the preferences controller works with. The
 * factory builds a top-level widget and returns a handle to it; the widget reports its own close
 * through a callback, while the handle can close, front or release it. QtApplicationWindows lists
 * the top-level widgets and fronts one by its index in the latest list. QtPreferences ties these
 * together and owns them. Windows are held through QPointer, since Qt may delete them
 * independently.
 */
#include "ui/main/qt_preferences_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace lw {

namespace {

class PreferencesWindowWidget final : public QWidget {
 public:
  explicit PreferencesWindowWidget(std::function<void()> willClose)
      : QWidget(nullptr, Qt::Window), willClose_(std::move(willClose)) {}
  // Called when the handle goes away, so that a later close no longer calls back into its owner.
  void forgetOwner() { willClose_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted() && willClose_) {
      // Moved to a local first: the callback may release the handle, whose destructor clears
      // willClose_ while the function is still running.
      auto willClose = std::move(willClose_);
      willClose();
    }
  }

 private:
  std::function<void()> willClose_;
};

class QtPreferencesWindow final : public PreferencesWindow {
 public:
  explicit QtPreferencesWindow(PreferencesWindowWidget* widget) : widget_(widget) {}
  ~QtPreferencesWindow() override {
    if (!widget_) return;
    widget_->forgetOwner();
    widget_->hide();
    // Possibly released from inside the widget's own close.
    widget_->deleteLater();
  }
  void makeKeyAndOrderFront() override {
    if (widget_) QtApplicationWindows::bringToFront(*widget_);
  }
  void close() override {
    // Works on a local copy, because closing runs willClose, which may destroy this handle and
    // widget_ with it.
    if (QPointer<PreferencesWindowWidget> widget = widget_) widget->close();
  }

 private:
  QPointer<PreferencesWindowWidget> widget_;
};

}  // namespace

bool QtApplicationWindows::canBecomeMain(const QWidget& widget) {
  // Comparing the window type exactly leaves out dialogs, tool windows and popups, which are
  // windows too.
  return widget.isWindow() && widget.windowType() == Qt::Window && !widget.testAttribute(Qt::WA_DontShowOnScreen);
}

void QtApplicationWindows::bringToFront(QWidget& widget) {
  // Clears the minimised bit alone, so a maximised window comes back maximised.
  if (widget.isMinimized()) widget.setWindowState(widget.windowState() & ~Qt::WindowMinimized);
  widget.show();
  widget.raise();
  // The window manager's focus rules may keep the focus where it is.
  widget.activateWindow();
}

void QtApplicationWindows::unhide() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->isMinimized() && canBecomeMain(*widget))
      widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
}

void QtApplicationWindows::activate() {
  // With a window already active the focus stays put; otherwise it goes to the one last fronted by
  // index, if that is still showing.
  if (QApplication::activeWindow()) return;
  if (fronted_ && fronted_->isVisible()) fronted_->activateWindow();
}

std::vector<ApplicationWindows::Window> QtApplicationWindows::windows() {
  // Rebuilt in step with the returned vector, so index i means the same widget in both. An index
  // is good only until the next call.
  listed_.clear();
  std::vector<Window> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    listed_.emplace_back(widget);
    windows.push_back({widget->windowTitle().toStdString(), canBecomeMain(*widget)});
  }
  return windows;
}

void QtApplicationWindows::makeKeyAndOrderFront(std::size_t index) {
  // The entry is null if the widget was deleted since it was listed.
  if (index >= listed_.size() || !listed_[index]) return;
  fronted_ = listed_[index];
  bringToFront(*fronted_);
}

std::unique_ptr<PreferencesWindow> QtPreferencesWindowFactory::makeWindow(std::function<void()> willClose) {
  auto* widget = new PreferencesWindowWidget(std::move(willClose));
  widget->setObjectName("preferencesWindow");
  widget->setWindowTitle(QObject::tr(kTitle));
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  if (makeContent_)
    if (QWidget* content = makeContent_()) layout->addWidget(content);
  widget->resize(kWidth, kHeight);
  // Every new window starts centred at its first size, wherever the last one was left.
  QScreen* screen = QGuiApplication::primaryScreen();
  // Prefers the screen the user is working on; the primary screen is the fallback.
  if (QWidget* active = QApplication::activeWindow(); active && active->screen()) screen = active->screen();
  if (screen) {
    // On an available area of 1920 × 1040 at the origin the centre is (959, 519), which puts the
    // top left corner at (510, 220).
    QRect frame(QPoint(0, 0), QSize(kWidth, kHeight));
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
  }
  return std::make_unique<QtPreferencesWindow>(widget);
}

QtPreferences::QtPreferences(Dependencies deps) {
  // The factory is made first because the controller is given a reference to it. Its callback
  // reads controller_ only when the view asks to close, by which time it is set. It also captures
  // this, so the object must stay where it was built.
  factory_ =
      std::make_unique<QtPreferencesWindowFactory>([this, make = std::move(deps.makeSettingsView)]() -> QWidget* {
        if (!make) return nullptr;
        return make([this] { controller_->closeWindowLater(); });
      });
  controller_ = std::make_unique<PreferencesWindowController>(PreferencesWindowController::Dependencies{
      *factory_, windows_, deps.notifications, deps.mainExecutor, std::move(deps.setSettingsInitialTab),
      std::move(deps.openNewMainWindow)});
}

}  // namespace lw

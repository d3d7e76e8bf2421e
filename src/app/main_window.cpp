/*
 * Builds the main window as a menu bar over one central column and swaps the column's content
 * whenever the store reports a new load status. The constructor goes from saved geometry to menus,
 * column and first content, and subscribes to the store last, so a change always finds a column to
 * fill. Geometry goes back to the settings when the application hides the window and again on
 * destruction. Menu actions test their command at each trigger, so an empty one does nothing.
 */
#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QHideEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "base/settings.h"
#include "store/profile_manager.h"

namespace lw {

MainWindow::MainWindow(MainWindowServices services, Commands commands)
    : services_(std::move(services)), commands_(std::move(commands)) {
  setObjectName("main");
  setWindowTitle(kTitle);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // The size of a first run; a geometry restored below replaces it.
  resize(kMinimumWidth, kMinimumHeight);
  // Where the user left it last time; Qt moves it back onto a screen that is still there.
  if (auto saved = services_.settings.data(kGeometryKey))
    restoreGeometry(QByteArray(saved->data(), static_cast<qsizetype>(saved->size())));
  buildMenus();
  root_ = new QWidget(this);
  auto* column = new QVBoxLayout(root_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(root_);
  rebuildContent();
  storeChanges_ = services_.store.observeDidChange([this](ProfileManager::Property property) {
    if (property == ProfileManager::Property::lastLoadStatus) rebuildContent();
  });
}

// Covers a window destroyed while still shown. The settings must outlive the window.
MainWindow::~MainWindow() { saveWindowGeometry(); }

void MainWindow::saveWindowGeometry() {
  const QByteArray geometry = saveGeometry();
  const std::string bytes(geometry.constData(), static_cast<std::size_t>(geometry.size()));
  // Compared first, so hiding and then destroying an unmoved window writes once at most.
  if (services_.settings.data(kGeometryKey) != bytes) services_.settings.setData(kGeometryKey, bytes);
}

void MainWindow::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // A spontaneous hide comes from the window system, such as minimising, and is not saved.
  if (!event->spontaneous()) saveWindowGeometry();
}

// The old content is deleted later: a button of it may be what changed the load status.
void MainWindow::rebuildContent() {
  if (content_) {
    // The old content stays in the layout until the event loop deletes it; hidden, it takes no
    // room beside the new one.
    content_->hide();
    content_->deleteLater();
  }
  // Released because the parent set next takes ownership.
  content_ = makeMainWindowContent(services_).release();
  content_->setParent(root_);
  root_->layout()->addWidget(content_);
}

void MainWindow::setBanner(QWidget* banner) {
  banner->setParent(root_);
  // The cast holds because the constructor gave root_ a QVBoxLayout. Index 0 keeps the banner on
  // top, as rebuildContent() appends at the end.
  static_cast<QVBoxLayout*>(root_->layout())->insertWidget(0, banner);
}

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  newProfile_ = file->addAction(tr("New Workspace"));
  newProfile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(newProfile_, &QAction::triggered, this, [this] {
    if (commands_.newProfile) commands_.newProfile();
  });
  capture_ = file->addAction(tr("Capture Current Setup"));
  capture_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  // Decided once, when the menus are built.
  capture_->setEnabled(static_cast<bool>(commands_.captureSetup));
  connect(capture_, &QAction::triggered, this, [this] {
    if (commands_.captureSetup) commands_.captureSetup();
  });
  file->addSeparator();
  settings_ = file->addAction(tr("Settings..."));
  settings_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  settings_->setMenuRole(QAction::PreferencesRole);
  connect(settings_, &QAction::triggered, this, [this] {
    if (commands_.showSettings) commands_.showSettings();
  });
  // Enabled by the shell once the update controller says a check can start.
  checkForUpdates_ = file->addAction(tr("Check for Updates..."));
  checkForUpdates_->setEnabled(false);
  file->addSeparator();
  QAction* quit = file->addAction(tr("Quit Larchwise"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(quit, &QAction::triggered, this, [this] {
    if (commands_.quit) commands_.quit();
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // quitOnClose_ is asked at each close, so its answer may change while the application runs.
  if (quitOnClose_ && quitOnClose_() && commands_.quit) commands_.quit();
}

}  // namespace lw

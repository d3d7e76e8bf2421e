/*
 * Adds the what's-new command to the Help menu, creating that menu if needed, and connects it to
 * the manager.
 */
#include "onboarding/whatsnew/whats_new_menu_command.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/main/whats_new_manager.h"

namespace lw {

namespace {
QMenu* helpMenu(QMenuBar& menuBar) {
  // The menu is matched by object name, since its title changes with the language.
  for (QAction* action : menuBar.actions())
    if (QMenu* menu = action->menu(); menu && menu->objectName() == "help") return menu;
  auto* menu = menuBar.addMenu(QMenu::tr("&Help"));
  menu->setObjectName("help");
  return menu;
}
}  // namespace

QAction* installWhatsNewMenuCommand(QMenuBar& menuBar, WhatsNewManager& manager, const StringTable& strings) {
  QMenu* help = helpMenu(menuBar);
  help->addSeparator();
  QAction* item = help->addAction(QString::fromStdString(WhatsNewMenuCommand::title(strings)));
  // Visibility is decided once, at installation.
  item->setObjectName("whatsNew");
  // A release without notes has nothing to show: the command would do nothing.
  item->setVisible(manager.currentVersionEntry().has_value());
  // With the menu as context, the connection ends when the menu is destroyed.
  QObject::connect(item, &QAction::triggered, help, [&manager] { WhatsNewMenuCommand::showWhatsNew(manager); });
  return item;
}

}  // namespace lw

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "base/clock.h"
#include "base/executor.h"
#include "base/settings.h"
#include "ui/shortcuts/shortcut_recorder_view.h"

namespace lw {
namespace {

namespace flag = app_shortcut_flag;

TEST(ShortcutRecorderView, ReservedPressIsRefusedWithAnAlertAndTheEarlierShortcutStays) {
  static int argc = 1;
  static char name[] = "shortcut_recorder_view_gui_test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);

  FakeClock clock;
  ManualExecutor main{clock};
  auto settings = Settings::inMemory();
  std::optional<AppShortcut> binding = AppShortcut{'j', flag::option | flag::command};
  ShortcutRecorderCoordinator coordinator{*settings, main, "quitAppHotkey", [&](const auto& v) { binding = v; }};
  ShortcutRecorderView view{coordinator, binding};
  view.show();
  EXPECT_EQ(view.keySequence(), QKeySequence(Qt::MetaModifier | Qt::AltModifier | Qt::Key_J));

  QTest::keyClick(&view, Qt::Key_Q, Qt::MetaModifier);
  view.editingFinished();
  main.runUntilIdle();
  EXPECT_EQ(view.keySequence(), QKeySequence(Qt::MetaModifier | Qt::AltModifier | Qt::Key_J));
  EXPECT_EQ(binding, (AppShortcut{'j', flag::option | flag::command}));
  auto* box = view.findChild<QMessageBox*>();
  if (!box) box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->windowTitle(), "System Shortcut Not Allowed");
  EXPECT_TRUE(box->text().startsWith("The shortcut '⌘Q' is reserved by the desktop"));
  box->close();

  view.clear();
  QTest::keyClick(&view, Qt::Key_Q, Qt::MetaModifier | Qt::ShiftModifier);
  view.editingFinished();
  main.runUntilIdle();
  EXPECT_EQ(binding, (AppShortcut{'q', flag::shift | flag::command}));

  view.clear();  // as the clear button does
  QApplication::processEvents();
  main.runUntilIdle();
  EXPECT_EQ(binding, std::nullopt);
  EXPECT_FALSE(settings->contains("quitAppHotkey"));
}

}  // namespace
}  // namespace lw

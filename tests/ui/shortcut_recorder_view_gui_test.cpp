/*
 * Sends synthetic key presses to a real recorder widget and compares what the field shows, what
 * the binding receives and what the settings keep. A press goes from the view to its coordinator,
 * whose report arrives through a manually run executor, so the binding is compared only after that
 * executor has been drained. A refused press must open a message box and leave the earlier
 * shortcut in place, while an accepted one replaces the binding.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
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
  // QApplication keeps referring to argc and argv after construction, so they are static; an
  // instance that already exists is reused because Qt allows only one.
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
  // A box that is not a child of the view is still found here, as the active modal widget.
  if (!box) box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->windowTitle(), "System Shortcut Not Allowed");
  EXPECT_TRUE(box->text().startsWith("The shortcut 'Super+Q' is reserved by the desktop"));
  box->close();
  // The field names keys as the desktop does, never "Meta".
  EXPECT_EQ(view.findChild<QLineEdit*>()->text(), "Alt+Super+J");

  // Keys every program relies on are refused the same way.
  for (auto modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    QTest::keyClick(&view, modifiers == Qt::ControlModifier ? Qt::Key_C : Qt::Key_A, modifiers);
    view.editingFinished();
    main.runUntilIdle();
    EXPECT_EQ(binding, (AppShortcut{'j', flag::option | flag::command}));
    auto* refused = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!refused)
      for (auto* candidate : view.findChildren<QMessageBox*>())
        if (candidate->isVisible()) refused = candidate;
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->text().contains("is used by other programs")) << refused->text().toStdString();
    refused->close();
    // Lets Qt finish with the closed box before the next round looks for a visible one.
    QApplication::processEvents();
  }

  view.clear();
  // With Shift added, the Super+Q refused above is accepted: the whole combination decides, not
  // the key alone.
  QTest::keyClick(&view, Qt::Key_Q, Qt::MetaModifier | Qt::ShiftModifier);
  view.editingFinished();
  main.runUntilIdle();
  EXPECT_EQ(binding, (AppShortcut{'q', flag::shift | flag::command}));

  view.clear();  // as the clear button does
  QApplication::processEvents();
  main.runUntilIdle();
  EXPECT_EQ(binding, std::nullopt);
  // Clearing removes the key itself instead of storing an empty value under it.
  EXPECT_FALSE(settings->contains("quitAppHotkey"));
}

}  // namespace
}  // namespace lw

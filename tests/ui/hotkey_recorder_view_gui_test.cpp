/*
 * Puts the recorder view on a real controller and sends it Qt mouse and key events, moving time by
 * hand. The view translates Qt keys and modifiers into the keysyms and bits the controller takes,
 * and shows the controller's text, note and buttons. Each saved or cleared hotkey lands in
 * Rig::stored, so tests can compare the words on the field with the symbols that are kept.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "base/clock.h"
#include "base/executor.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"
#include "ui/shortcuts/hotkey_recorder_view.h"

namespace lw {
namespace {

// The application is created once and shared by the tests. Its argc and argv are static because
// QApplication refers to them as long as it lives.
void ensureApp() {
  static int argc = 1;
  static char name[] = "hotkey_recorder_view_gui_test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

struct Rig {
  // The body runs after the members are built. That is early enough, since it is the widgets made
  // later by the tests that need the application.
  Rig() { ensureApp(); }
  FakeClock clock;
  ManualExecutor main{clock};
  // Serves as the controller's starting value and as the target of its write callback, so it is
  // declared before the controller.
  std::optional<std::string> stored = std::string("⌥F5");
  int refreshes = 0;
  HotkeyRecorderController controller{
      main, {nullptr, nullptr, [this] { ++refreshes; }, nullptr}, stored, [this](const auto& s) { stored = s; }};
};

TEST(HotkeyRecorderView, RecordsTheFieldsOwnKeysAndSavesAfterAPause) {
  Rig rig;
  QWidget window;
  // A second field holds the focus first, to show that keys pressed while recording do not end up
  // as text in it.
  auto* other = new QLineEdit(&window);
  auto* view = new HotkeyRecorderView(rig.controller, &window);
  view->move(0, 40);
  window.show();
  other->setFocus();
  EXPECT_EQ(view->field()->text(), "Alt+F5");

  QTest::mouseClick(view->field(), Qt::LeftButton);
  ASSERT_TRUE(rig.controller.isRecording());
  EXPECT_TRUE(view->recordingDot()->isVisible());
  EXPECT_EQ(view->field()->text(), "Press keys...");
  EXPECT_FALSE(view->clearButton()->isVisibleTo(view));
  // Qt reports the Super key as MetaModifier on Linux.
  QTest::keyClick(view->field(), Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier);
  // A key that cannot be recorded leaves the pending combination and its 0.6 s pause alone.
  QTest::keyClick(view->field(), Qt::Key_Home, Qt::MetaModifier);  // not recordable
  EXPECT_EQ(view->field()->text(), "Shift+Super+K");
  EXPECT_TRUE(other->text().isEmpty());
  rig.main.advanceBy(Seconds(0.6));
  EXPECT_EQ(rig.stored, "⇧⌘K");
  EXPECT_FALSE(rig.controller.isRecording());
  EXPECT_FALSE(view->recordingDot()->isVisible());
  EXPECT_EQ(view->field()->text(), "Shift+Super+K");
  EXPECT_TRUE(view->clearButton()->isVisibleTo(view));
  rig.main.advanceBy(Seconds(0.1));
  EXPECT_EQ(rig.refreshes, 1);
}

// Alt on a letter opens menus, Alt on an arrow goes back in browsers: the field keeps off them as it
// keeps off Ctrl alone, saying why, and takes them with Super or Ctrl.
TEST(HotkeyRecorderView, AltWithALetterOrAnArrowIsLeftToOtherPrograms) {
  Rig rig;
  HotkeyRecorderView view(rig.controller);
  view.show();
  QTest::mouseClick(view.field(), Qt::LeftButton);
  for (auto [key, modifiers] : {std::pair{Qt::Key_K, Qt::KeyboardModifiers(Qt::AltModifier)},
                                {Qt::Key_Left, Qt::KeyboardModifiers(Qt::AltModifier)},
                                {Qt::Key_W, Qt::AltModifier | Qt::ShiftModifier}}) {
    QTest::keyClick(view.field(), key, modifiers);
    EXPECT_EQ(view.field()->text(), "Press keys...");
    // The note gives the reason for the refusal, while the field goes on asking for keys.
    EXPECT_FALSE(view.note()->text().isEmpty());
  }
  rig.main.advanceBy(Seconds(1));
  EXPECT_EQ(rig.stored, "⌥F5") << "nothing saved";
  // The session survived the refusals, so no new click is needed. Ctrl added to Alt makes the same
  // arrow acceptable.
  QTest::keyClick(view.field(), Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_EQ(view.field()->text(), "Ctrl+Alt+Left");
  rig.main.advanceBy(Seconds(0.6));
  EXPECT_EQ(rig.stored, "⌃⌥←");
}

TEST(HotkeyRecorderView, ClearAsksFirst) {
  Rig rig;
  HotkeyRecorderView view(rig.controller);
  view.show();
  // The order of the rounds matters: Cancel must leave ⌥F5 in place for the second round to clear.
  // NoButton only marks the round that presses the destructive button.
  for (auto [answer, expected] : {std::pair{QMessageBox::Cancel, std::optional<std::string>("⌥F5")},
                                  std::pair{QMessageBox::NoButton, std::optional<std::string>()}}) {
    QString title, text;
    // Queued before the click because the message box runs its own event loop and click() does not
    // return until it closes; the timer fires inside that loop. The copy of answer is there
    // because C++17 does not let a lambda capture a structured binding.
    QTimer::singleShot(0, [&, answer = answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      title = box->windowTitle();
      text = box->text();
      QAbstractButton* button = nullptr;
      // Buttons are found by role and not by label, so the test does not depend on their wording.
      for (auto* b : box->buttons())
        if (answer == QMessageBox::Cancel ? box->buttonRole(b) == QMessageBox::RejectRole
                                          : box->buttonRole(b) == QMessageBox::DestructiveRole)
          button = b;
      ASSERT_TRUE(button);
      button->click();
    });
    view.clearButton()->click();
    EXPECT_EQ(title, "Clear Hotkey");
    EXPECT_EQ(text, "Are you sure you want to clear this hotkey?");
    EXPECT_EQ(rig.stored, expected);
  }
  EXPECT_EQ(view.field()->text(), "Click to record");
  EXPECT_FALSE(view.clearButton()->isVisibleTo(&view));
}

TEST(HotkeyRecorderView, QtKeysMapToTheRecordersKeys) {
  // Key_Enter is the keypad's Enter in Qt; it is recorded as the ordinary Return.
  EXPECT_EQ(recorderKeysym(Qt::Key_Enter, {}), Keysym(0xff0d));
  EXPECT_EQ(recorderKeysym(Qt::Key_Backspace, {}), Keysym(0xff08));
  // On a US layout Shift+1 arrives as an exclamation mark. It is mapped back to the digit so that
  // the hotkey names the key and leaves Shift to the modifiers.
  EXPECT_EQ(recorderKeysym(Qt::Key_Exclam, Qt::ShiftModifier), Keysym('1'));
  EXPECT_EQ(recorderKeysym(Qt::Key_F12, {}), Keysym(0xffc9));
  EXPECT_EQ(recorderKeysym(Qt::Key_Q, {}), Keysym('q'));
  // nullopt marks keys that cannot be recorded; among the function keys F12 still maps and F13
  // does not.
  EXPECT_EQ(recorderKeysym(Qt::Key_Home, {}), std::nullopt);
  EXPECT_EQ(recorderKeysym(Qt::Key_F13, {}), std::nullopt);
  EXPECT_EQ(recorderModifiers(Qt::MetaModifier | Qt::ControlModifier),
            hotkey_modifier::super | hotkey_modifier::control);
}

}  // namespace
}  // namespace lw

// The tiling engine's small windows, offscreen: the log window's keys and the prompt's close.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include "base/log.h"
#include "platform/windows/fake_window_system.h"
#include "tiling-extras/engine_log.h"
#include "ui/tiling-extras/accessibility_prompt.h"
#include "ui/tiling-extras/log_window.h"
#include "ui/tiling-extras/message_popover.h"
#include "ui/tiling-extras/status_item.h"

namespace lw {
namespace {

struct TilingWindows : ::testing::Test {
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static. The instance is made once and serves every test in the process.
    static int argc = 1;
    static char name[] = "tiling_extras_windows_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

// Both keys are sent to the text view, where the focus would be, and must still act on the window.
// Ctrl+H keeps the text and the logging; Ctrl+W clears the one and stops the other.
TEST_F(TilingWindows, CtrlWClosesAndSwitchesLoggingOffWhileCtrlHOnlyHides) {
  EngineLog log;
  LogWindow window(log);
  EXPECT_FALSE(log.logging());
  window.show();
  EXPECT_TRUE(log.logging()) << "opening the window switches logging on";
  log.append("leftHalf, display: (0.0, 0.0, 10.0, 10.0)");
  EXPECT_EQ(window.textView()->toPlainText(), "leftHalf, display: (0.0, 0.0, 10.0, 10.0)");
  EXPECT_TRUE(window.textView()->isReadOnly());

  QTest::keyClick(window.textView(), Qt::Key_H, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(log.logging());
  EXPECT_FALSE(window.textView()->toPlainText().isEmpty());

  window.show();
  QTest::keyClick(window.textView(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(log.logging());
  EXPECT_TRUE(window.textView()->toPlainText().isEmpty());
  // With logging off, an appended line is discarded and does not turn up in the emptied view.
  log.append("dropped");
  EXPECT_TRUE(window.textView()->toPlainText().isEmpty());
}

TEST_F(TilingWindows, LogFontFallsBackToTheFixedSystemFontAtTenPoints) {
  QFont font = logFont();
  EXPECT_EQ(font.pointSize(), 10);
  // Where Monaco is installed it may be chosen, so the fallback family is compared only on systems
  // without it.
  if (!QFontDatabase::families().contains("Monaco")) {
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  }
}

TEST_F(TilingWindows, ClosingThePromptLeavesTheApplicationRunning) {
  platform::FakeWindowSystem windows;
  EXPECT_EQ(AccessibilityPrompt::createIfNeeded(windows), nullptr) << "trusted: no prompt";
  windows.setTrusted(false);
  // A prompt exists only while the window system is not trusted. The caller owns it, hence the
  // unique_ptr.
  std::unique_ptr<AccessibilityPrompt> prompt(AccessibilityPrompt::createIfNeeded(windows));
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->findChild<QLabel*>("message")->text(),
            "Window management needs an X11 session with an EWMH window manager.");
  // Qt emits this signal when the last window that counts toward quitting closes. The spy must be
  // in place before close().
  QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
  prompt->show();
  EXPECT_TRUE(prompt->close());
  QCoreApplication::processEvents();
  EXPECT_EQ(lastClosed.count(), 0) << "the prompt does not count toward quitting";
}

// Assigning the message changes nothing on screen; it is copied into the label when the view is
// next shown. An empty message leaves the label's text alone.
TEST_F(TilingWindows, MessageViewShowsItsMessageOnlyWhenItAppears) {
  MessageView view;
  view.messageField()->setText("from the layout");
  view.show();
  EXPECT_EQ(view.messageField()->text(), "from the layout") << "no message keeps the text";
  view.message = "later";
  EXPECT_EQ(view.messageField()->text(), "from the layout");
  view.hide();
  view.show();
  EXPECT_EQ(view.messageField()->text(), "later");
}

TEST_F(TilingWindows, StatusItemWithoutATrayIsOnlyALogLine) {
  TilvaneStatusItem item;
  log::Capture capture;
  item.add();
  item.add();
  EXPECT_TRUE(item.added());
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    EXPECT_EQ(item.item(), nullptr);
    // Without a tray each add() logs its line, so two calls give two, yet added() still reports
    // true.
    EXPECT_EQ(capture.count("No system tray"), 2u);
  } else {
    ASSERT_NE(item.item(), nullptr);
    EXPECT_TRUE(item.item()->isVisible());
  }
  item.remove();
  EXPECT_FALSE(item.added());
}

}  // namespace
}  // namespace lw

// The tiling engine's shortcut page and welcome question, offscreen: keys pressed in a recorder reach
// the stored form, refusals, the validator swap and the close answer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "platform/hotkeys/fake_hotkey_backend.h"
#include "platform/hotkeys/key_codes.h"
#include "ui/shortcuts/hotkey_recorder_view.h"
#include "ui/tiling-extras/shortcut_prefs_page.h"
#include "ui/tiling-extras/tiling_shortcut_recorder.h"

namespace lw {
namespace {

// Keeps refusals instead of opening a message box.
class ReportingRecorder final : public TilingShortcutRecorder {
 public:
  using TilingShortcutRecorder::TilingShortcutRecorder;
  // Holds the texts in the order they were shown. A test that records more than once empties it
  // between tries to tell the refusals apart.
  std::vector<std::string> refusals;

 protected:
  void showRefusal(const std::string& message) override { refusals.push_back(message); }
};

// Settings live in memory, and time moves only when a test advances the executor. clock is
// declared before main because main is built on it.
struct ShortcutPages : ::testing::Test {
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // outlast this function; hence the statics.
    static int argc = 1;
    static char name[] = "tiling_shortcut_pages_gui_test";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one that already exists is reused. It is
    // not deleted here.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  std::unique_ptr<Settings> settings = Settings::inMemory();
  NotificationCenter center;
  FakeClock clock;
  ManualExecutor main{clock};
  FakeHotkeyBackend backend;

  // Clicks the field, presses the keys and waits out the recorder's pause.
  void record(TilingShortcutRecorder& recorder, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(recorder.view()->field(), Qt::LeftButton);
    // A failed ASSERT leaves this helper but not the test that called it; the caller's own checks
    // still run afterwards.
    ASSERT_TRUE(recorder.controller().isRecording());
    QTest::keyClick(recorder.view()->field(), key, modifiers);
    // The executor's delayed work runs only when time is advanced, so without this step the
    // recorder would stay in its pause and the caller would read the old state.
    main.advanceBy(Seconds(1));
  }
};

TEST_F(ShortcutPages, MetaControlHIsStoredAsKeyCodeAndFlags) {
  ReportingRecorder recorder(*settings, main, "leftHalf", std::make_shared<StandardShortcutValidator>(&backend));
  recorder.show();
  record(recorder, Qt::Key_H, Qt::MetaModifier | Qt::ControlModifier);
  auto stored = settings->object("leftHalf");
  ASSERT_TRUE(stored);
  // Super is stored as the command flag and Ctrl as the control flag: 1048576 + 262144 = 1310720.
  // Key code 4 is H. The refusal test below builds the same object from the named flags.
  EXPECT_EQ(*stored, json::Json::parse(R"({"keyCode":4,"modifierFlags":1310720})"));
  EXPECT_TRUE(recorder.refusals.empty());
  EXPECT_EQ(recorder.view()->field()->text(), "Ctrl+Super+H");
  EXPECT_TRUE(backend.grabs.empty()) << "the test grab is let go again";
}

TEST_F(ShortcutPages, RefusedShortcutsLeaveTheStoredOneAndSayWhy) {
  settings->setJson("rightHalf", Shortcut{4, mac_modifier_flag::command | mac_modifier_flag::control}.toJson());
  // The fake treats Super+Alt+K as held by another program, so a test grab of it fails. The entry
  // uses the lower-case keysym although Qt reports Key_K.
  backend.takenElsewhere.insert({'k', hotkey_modifier::super | hotkey_modifier::alt});
  ReportingRecorder recorder(*settings, main, "rightHalf", std::make_shared<StandardShortcutValidator>(&backend));
  recorder.show();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* why;
  };
  // The first two cases fail the modifier rule, which Shift alone does not satisfy. The third
  // passes that rule and is stopped by the failing test grab, so both kinds of refusal are
  // covered.
  for (const Case& c : {Case{Qt::Key_K, Qt::NoModifier, kShortcutNeedsModifier},
                        Case{Qt::Key_K, Qt::ShiftModifier, kShortcutNeedsModifier},
                        Case{Qt::Key_K, Qt::MetaModifier | Qt::AltModifier, kShortcutUsedElsewhere}}) {
    recorder.refusals.clear();
    record(recorder, c.key, c.modifiers);
    // The count must be exactly one: zero would make the index below invalid, and two would mean
    // the user is told twice about a single key press.
    ASSERT_EQ(recorder.refusals.size(), 1u) << c.why;
    EXPECT_EQ(recorder.refusals[0], c.why);
    EXPECT_EQ(recorder.view()->field()->text(), "Ctrl+Super+H") << "the field shows the stored shortcut again";
  }
  EXPECT_EQ(*settings->object("rightHalf"), json::Json::parse(R"({"keyCode":4,"modifierFlags":1310720})"));
}

TEST_F(ShortcutPages, FollowsItsKeyWhenChangedElsewhereAndClears) {
  // Built without a backend: this test changes the setting directly and records no key, so no test
  // grab is needed.
  ReportingRecorder recorder(*settings, main, "center", std::make_shared<StandardShortcutValidator>());
  recorder.show();
  EXPECT_EQ(recorder.view()->field()->text(), "Click to record");
  settings->setJson("center", Shortcut{8, mac_modifier_flag::option}.toJson());  // ⌥C
  // Lets pending Qt events run before the text is read, so an update that waits in the event queue
  // is counted too.
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.view()->field()->text(), "Alt+C");
  // Clearing removes the stored object; reading the key then gives nothing rather than an empty
  // shortcut.
  recorder.controller().clearShortcut();
  EXPECT_FALSE(settings->object("center"));
}

TEST_F(ShortcutPages, AllRecordersSwapValidatorsAndABareKeyPassesOnlyWhenAnyIsAllowed) {
  PrefsViewController page(*settings, center, main, false, &backend);
  page.show();
  ASSERT_EQ(page.actionsToViews().size(), 41u);
  // Gathers the validators' addresses in a set. Size 1 therefore means that the page's recorders
  // share one validator object, not merely validators of the same type. The pointers own nothing
  // and may dangle after a swap, so before is dereferenced only ahead of the first notification.
  auto validators = [&] {
    std::set<const ShortcutValidator*> out;
    for (auto& [action, view] : page.actionsToViews()) out.insert(view->model().validator().get());
    return out;
  };
  auto before = validators();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_TRUE(dynamic_cast<const StandardShortcutValidator*>(*before.begin()));

  auto* larger = page.actionsToViews().at(WindowAction::larger);
  EXPECT_EQ(larger->objectName(), "makeLargerShortcutView");
  record(*larger, Qt::Key_K, Qt::NoModifier);
  EXPECT_FALSE(settings->object("larger")) << "a bare key needs the setting";

  // The page reacts to the posted value itself; the test writes no setting for it.
  center.post("allowAnyShortcutToggle", json::Json(true));
  record(*larger, Qt::Key_K, Qt::NoModifier);
  // With no modifier held the flags are 0, and the shortcut is still stored as a full object with
  // its key code.
  EXPECT_EQ(settings->object("larger"), (Shortcut{*keyCodeForKeysym('k'), 0}.toJson()));
  auto any = validators();
  ASSERT_EQ(any.size(), 1u);
  EXPECT_TRUE(dynamic_cast<const PassthroughShortcutValidator*>(*any.begin()));

  center.post("allowAnyShortcutToggle", json::Json("yes"));  // no Bool: nothing changes
  // Comparing addresses shows that the same validator object stayed in place, which a check of its
  // type could not tell.
  EXPECT_EQ(validators(), any);
  center.post("allowAnyShortcutToggle", json::Json(false));
  auto back = validators();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(dynamic_cast<const StandardShortcutValidator*>(*back.begin()));
}

TEST_F(ShortcutPages, ShowMoreRevealsAndHidesTheAdditionalRecorders) {
  PrefsViewController page(*settings, center, main, true);
  // A child widget counts as visible only when its window is shown too. Without this call the
  // later check for true would fail whatever the button did.
  page.show();
  EXPECT_FALSE(page.additionalShortcutsView()->isVisible());
  page.showMoreButton()->click();
  EXPECT_TRUE(page.additionalShortcutsView()->isVisible());
  EXPECT_EQ(page.showMoreButton()->text(), "▼");
  page.showMoreButton()->click();
  EXPECT_FALSE(page.additionalShortcutsView()->isVisible());
  EXPECT_EQ(page.showMoreButton()->text(), "▶︎ ⋯");
}

TEST_F(ShortcutPages, WelcomeAnswersAndClosingCountsAsRecommended) {
  // Pairs an action with the dialog's return code: 0 presses the recommended button, 1 the classic
  // one, and 2 closes the window, which must give the same 1000 as the recommended answer.
  for (auto [act, expected] : std::initializer_list<std::pair<int, int>>{{0, 1000}, {1, 1001}, {2, 1000}}) {
    WelcomeWindowController window;
    // exec() blocks until the dialog ends, so the action is queued first and fires once the
    // dialog's event loop runs. Naming window as the context ties the call to its lifetime. act is
    // copied by an init-capture because a structured binding cannot portably be captured by name.
    QTimer::singleShot(0, &window, [&window, act = act] {
      if (act == 0) window.content()->recommendedButton()->click();
      if (act == 1) window.content()->classicButton()->click();
      if (act == 2) window.close();
    });
    EXPECT_EQ(window.exec(), expected) << act;
  }
}

}  // namespace
}  // namespace lw

/*
 * Runs the real What's New widgets, with their slides, footer, shortcuts and Help menu item, over
 * fake video players and recorded side effects. Each test builds a sheet or a single slide from a
 * registry entry, drives it with key presses, clicks or player reports, and then reads the child
 * widgets by object name. Changes of playback state are posted to a ManualExecutor, so a test has
 * to call settle before it can see them; some tests look before settling on purpose. Analytics
 * events and outside actions share one log, which makes their order checkable.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <set>

#include "base/build_info.h"
#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "base/string_table.h"
#include "onboarding/whatsnew/fake_video_backend.h"
#include "onboarding/whatsnew/feature_slide.h"
#include "onboarding/whatsnew/get_started_slide.h"
#include "onboarding/whatsnew/progress_dots.h"
#include "onboarding/whatsnew/vector_animation_view.h"
#include "onboarding/whatsnew/whats_new_menu_command.h"
#include "onboarding/whatsnew/whats_new_view.h"
#include "support/qt_application.h"
#include "ui/main/whats_new_manager.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Lends a view a fake that outlives it, so a test can read what the view did before it went.
class LentBackend final : public VideoBackend {
 public:
  explicit LentBackend(FakeVideoBackend& fake) : fake_(fake) {}
  void setEvents(Events events) override { fake_.setEvents(std::move(events)); }
  void load(const VideoSource& source) override { fake_.load(source); }
  void play() override { fake_.play(); }
  void showFirstFrame() override { fake_.showFirstFrame(); }
  void stop() override { fake_.stop(); }

 private:
  // Not owned. The fixture's fakes holds it, so its recorded calls remain readable after the view
  // has destroyed this wrapper.
  FakeVideoBackend& fake_;
};

// The registry and the release notes link are both built from these, and the links expected in the
// tests follow from them.
const WhatsNewAddresses kAddresses{"https://larchwise.example", "https://media.example", "https://www.store.example"};

// Members are declared in order of use: the manager and the environment hold references or
// callbacks into the ones above them, which therefore have to be created earlier and destroyed
// later.
struct Sheet : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }

  FakeClock clock;
  ManualExecutor main{clock};
  StringTable strings;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  // Analytics events and the actions outside the sheet, in the order they happened.
  std::vector<std::string> log;
  // The same events as in log, with their properties. The log has only names, so that events and
  // actions can be compared in one list.
  std::vector<std::pair<AnalyticsEvent, AnalyticsProperties>> sent;
  std::vector<WhatsNewVersion> registry = makeWhatsNewRegistry(strings, kAddresses);
  WhatsNewManager manager{{*settings,
                           [this](AnalyticsEvent e, const AnalyticsProperties& p) {
                             sent.emplace_back(e, p);
                             log.push_back(std::string(rawValue(e)));
                           },
                           "2.0", registry}};
  // Read through a callback in the environment, so a test can change it before it builds the next
  // slide.
  bool reduceMotion = false;
  // A deque, because emplace_back leaves existing elements where they are. The pointers in
  // backends and the references in LentBackend would dangle if a growing container moved its
  // elements.
  std::deque<FakeVideoBackend> fakes;
  std::vector<FakeVideoBackend*> backends;
  // The resources are the application's real ones, so pictures and the closing animation load as
  // they would in use. Only the players and the outside actions are replaced.
  WhatsNewEnvironment environment{
      main,
      strings,
      fs::path(LARCHWISE_TEST_FIXTURES) / ".." / ".." / "resources",
      "2.0",
      [this] { return reduceMotion; },
      [this](QWidget&) -> std::unique_ptr<VideoBackend> {
        // Each player a view asks for gets its own fake, in order of creation. An empty backends
        // list therefore proves that no player was made.
        backends.push_back(&fakes.emplace_back());
        return std::make_unique<LentBackend>(*backends.back());
      },
      GetStartedActions{[this](SettingsTab tab) { log.push_back("settings " + std::string(rawValue(tab))); },
                        [this](const std::string& url) { log.push_back("open " + url); }},
      releaseNotesPage(kAddresses)};

  const WhatsNewVersion& entry(const std::string& version) const {
    for (const auto& e : registry)
      if (e.version == version) return e;
    throw std::runtime_error("no entry " + version);
  }

  // The manager has to be presenting before the view exists, as the application would have it,
  // because closing the sheet is checked through the manager. The trigger is manual, so a version
  // that was already seen opens again.
  std::unique_ptr<WhatsNewView> present(const std::string& version) {
    manager.present(entry(version), WhatsNewManager::Trigger::manual);
    auto sheet = std::make_unique<WhatsNewView>(manager, entry(version), environment);
    sheet->show();
    settle();
    return sheet;
  }

  // The executor goes first, since posted state writes change the widgets, and Qt then handles the
  // events that follow from them.
  void settle() {
    main.runUntilIdle();
    QApplication::processEvents();
  }

  // Searches the whole tree below parent for a widget of type T with that object name. A failed
  // search is recorded with the name, so the message tells which widget was missing.
  template <class T = QWidget>
  static T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_TRUE(found) << name;
    return found;
  }
  static QString text(QWidget& parent, const char* name) { return child<QLabel>(parent, name)->text(); }

  // A widget that does not exist counts as not shown. isVisibleTo ignores whether parent itself is
  // on screen, so the answer depends only on what was hidden inside it.
  static bool shows(QWidget& parent, const char* name) {
    auto* w = parent.findChild<QWidget*>(name);
    return w && w->isVisibleTo(&parent);
  }

  // Takes the latest event of that kind, because a test may open and close more than one sheet.
  // The result is empty when there was none.
  AnalyticsProperties lastOf(AnalyticsEvent event) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->first == event) return it->second;
    return {};
  }
};

// Without a source the slide goes from loading to failed on the next turn. Retry repeats that path
// with a new player view, and since the file is still missing it ends in the same notice.
TEST_F(Sheet, AMissingVideoShowsTheNoticeAndRetryRebuildsThePlayer) {
  FeatureSlide slide(entry("2.0").features[0], 1, 3, environment);  // its video ships with no build
  slide.show();
  settle();
  EXPECT_TRUE(shows(slide, "videoFailure"));
  EXPECT_FALSE(shows(slide, "loadingIndicator"));
  EXPECT_EQ(child<QLabel>(slide, "failureText")->text(), "Video unavailable");
  EXPECT_TRUE(backends.empty());  // nothing to play: no player
  // A QPointer turns null when its widget is destroyed, which lets the test tell a rebuilt view
  // from a reused one.
  QPointer<QWidget> firstView = slide.mediaView();

  QTest::mouseClick(child<QPushButton>(slide, "retry"), Qt::LeftButton);
  // Checked before settle. The new attempt's failure is still waiting in the executor, so this is
  // the only moment at which the spinner can be seen.
  EXPECT_TRUE(shows(slide, "loadingIndicator"));
  EXPECT_FALSE(shows(slide, "videoFailure"));
  EXPECT_EQ(slide.playbackAttempt(), 1);
  EXPECT_TRUE(firstView.isNull());  // the old player view is gone
  EXPECT_TRUE(slide.mediaView());
  settle();
  EXPECT_TRUE(shows(slide, "videoFailure"));
  EXPECT_EQ(slide.playbackState(), PlaybackState::failed);
}

// The spinner follows the playback state and not the player's own progress: play has been called,
// but loading lasts until the player reports that it has something to show.
TEST_F(Sheet, ARemoteVideoShowsTheSpinnerUntilReadyAndAStallDoesNotBringItBack) {
  FeatureSlide slide(entry("2.3.3").features[0], 1, 2, environment);
  slide.show();
  settle();
  ASSERT_EQ(backends.size(), 1u);
  EXPECT_EQ(backends[0]->loaded,
            (VideoSource{VideoSource::Kind::remote, "https://media.example/larchwise/sidebar-reordering.mp4"}));
  EXPECT_EQ(backends[0]->calls, (std::vector<std::string>{"load", "play"}));
  EXPECT_TRUE(shows(slide, "loadingIndicator"));
  // The accessible name is made from the feature's title, since a video has no text that a screen
  // reader could read.
  EXPECT_EQ(child(slide, "videoPlayer")->accessibleName(), "Reorder your workspaces demo video");

  backends[0]->reportStatus(VideoBackend::MediaStatus::buffered);
  settle();
  EXPECT_FALSE(shows(slide, "loadingIndicator"));
  EXPECT_FALSE(shows(slide, "videoFailure"));
  // A stall leaves the state at ready, so the last picture stays uncovered while the player waits
  // for data.
  backends[0]->reportStatus(VideoBackend::MediaStatus::stalled);
  settle();
  EXPECT_FALSE(shows(slide, "loadingIndicator"));

  EXPECT_EQ(text(slide, "featureProgress"), "FEATURE 1 OF 2");
  EXPECT_FALSE(slide.findChild<QPushButton*>("featureLink"));  // only the release notes under the text
  QTest::mouseClick(child<QPushButton>(slide, "releaseNotes"), Qt::LeftButton);
  EXPECT_EQ(log.back(), "open https://larchwise.example/release-notes/");
}

// The player is made and loaded in the slide's constructor, before any show. The executor has not
// run yet, so the play call is still only posted when the slide goes.
TEST_F(Sheet, LeavingAVideoSlideStopsItsPlayer) {
  auto slide = std::make_unique<FeatureSlide>(entry("2.3.3").features[1], 2, 2, environment);
  ASSERT_EQ(backends.size(), 1u);
  backends[0]->reportStatus(VideoBackend::MediaStatus::loaded);  // posted, not landed
  // Destroying the slide has to stop the player and cancel the posted work. Otherwise the next
  // turn would write into a slide that no longer exists.
  slide.reset();
  EXPECT_EQ(backends[0]->calls, (std::vector<std::string>{"load", "stop"}));
  EXPECT_FALSE(backends[0]->listening());
  settle();  // the pending write and the posted start find nothing to touch
  EXPECT_EQ(backends[0]->calls, (std::vector<std::string>{"load", "stop"}));
}

// A slide with a symbol has nothing to load, so the overlay for spinner and failure is not even
// created; hiding it would not pass this check.
TEST_F(Sheet, ASymbolSlideShowsItsSymbolAndLinkButNoSpinner) {
  FeatureSlide slide(entry("2.0").features[1], 2, 3, environment);
  slide.show();
  settle();
  EXPECT_FALSE(slide.findChild<QWidget*>("statusOverlay"));
  EXPECT_FALSE(child<QLabel>(slide, "symbol")->pixmap().isNull());
  EXPECT_EQ(text(slide, "featureProgress"), "FEATURE 2 OF 3");
  QTest::mouseClick(child<QPushButton>(slide, "featureLink"), Qt::LeftButton);
  EXPECT_EQ(log.back(), "open https://www.store.example/quenby_dastrel/larchwise");
}

// Every count a page shows agrees with the others: the features are counted once, not beside a
// second count of the pages that takes in the closing one.
TEST_F(Sheet, EachPageShowsOneCount) {
  auto sheet = present("0.1.0");
  // Ignores case, because the feature count is shown in capitals, as in FEATURE 1 OF 2.
  static const QRegularExpression count(QStringLiteral("(\\d+) of (\\d+)"), QRegularExpression::CaseInsensitiveOption);
  for (int page = 0; page < sheet->pager().totalSlides(); ++page) {
    SCOPED_TRACE(page);
    // A set, so the same count shown twice is one entry, and two counts that disagree make two.
    std::set<std::pair<int, int>> counts;
    for (auto* label : sheet->findChildren<QLabel*>()) {
      // Labels that are hidden within the sheet are skipped, as the reader cannot compare them.
      // Only label text is read, so the accessible name of the progress dots, which counts slides,
      // does not enter.
      if (!label->isVisibleTo(sheet.get())) continue;
      auto match = count.match(label->text());
      if (match.hasMatch()) counts.insert({match.captured(1).toInt(), match.captured(2).toInt()});
    }
    // At most one rather than exactly one, because the closing page may show no count.
    EXPECT_LE(counts.size(), 1u);
    // Pages count from 0 and the text from 1, so page 0 of a sheet with two features must read 1
    // of 2. The closing page lies past featureCount and has no expected value.
    if (page < sheet->pager().featureCount()) {
      EXPECT_EQ(counts, (std::set<std::pair<int, int>>{{page + 1, sheet->pager().featureCount()}}));
    }
    // On the last page this does nothing, since the arrow never closes the sheet, and the loop
    // ends there.
    QTest::keyClick(sheet.get(), Qt::Key_Right);
    settle();
  }
}

// Walks the two pages of 2.3.3 back and forth. The entry has no closing page, so the second
// feature is the last page and carries the Done button.
TEST_F(Sheet, FooterPagesWithReturnAndArrowsAndDoneCloses) {
  auto sheet = present("2.3.3");
  EXPECT_EQ(sheet->size(), QSize(760, 560));
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(text(*sheet, "title"), "What's New in Larchwise 2.3.3");
  EXPECT_FALSE(shows(*sheet, "back"));
  EXPECT_EQ(child<QPushButton>(*sheet, "next")->text(), "Next");
  EXPECT_EQ(child(*sheet, "progressDots")->accessibleName(), "Slide 1 of 2");

  QTest::keyClick(sheet.get(), Qt::Key_Left);  // not handled on the first page
  EXPECT_EQ(sheet->pager().currentIndex(), 0);
  // Return acts as the Next button, although the key goes to the sheet and not to the button.
  QTest::keyClick(sheet.get(), Qt::Key_Return);
  settle();
  EXPECT_EQ(child(*sheet, "progressDots")->accessibleName(), "Slide 2 of 2");
  EXPECT_EQ(child<QPushButton>(*sheet, "next")->text(), "Done");
  EXPECT_TRUE(shows(*sheet, "back"));
  // Sent to the button itself, to show that a focused button does not keep the arrow keys from the
  // sheet.
  QTest::keyClick(child(*sheet, "back"), Qt::Key_Right);  // the last page's arrow never closes
  EXPECT_TRUE(sheet->isVisible());
  QTest::keyClick(child(*sheet, "next"), Qt::Key_Left);  // arrows page wherever the focus is
  EXPECT_EQ(sheet->pager().currentIndex(), 0);
  QTest::keyClick(sheet.get(), Qt::Key_Right);
  // The sheet is on the last page again, so the same key that paged before now finishes.
  QTest::keyClick(sheet.get(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_FALSE(manager.isPresented());
  EXPECT_EQ(lastOf(AnalyticsEvent::whatsNewDismissed),
            (AnalyticsProperties{
                {"version", std::string("2.3.3")}, {"completed", true}, {"dismissed_at_slide", std::int64_t{1}}}));
  // The first 0 is the opening page. Return then gives 1, Left gives 0 and Right gives 1; the
  // arrows that moved nothing added no view.
  std::vector<std::int64_t> viewed;
  for (const auto& [event, props] : sent)
    if (event == AnalyticsEvent::whatsNewSlideViewed) viewed.push_back(std::get<std::int64_t>(props.at("slide_index")));
  EXPECT_EQ(viewed, (std::vector<std::int64_t>{0, 1, 0, 1}));
}

// Both ways of closing give the same kind of dismissal, and the page alone decides whether it
// counts as completed.
TEST_F(Sheet, EscapeAndTheCloseButtonCloseAsCompletedOnlyOnTheLastPage) {
  auto sheet = present("2.0");
  QTest::keyClick(sheet.get(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(lastOf(AnalyticsEvent::whatsNewDismissed),
            (AnalyticsProperties{
                {"version", std::string("2.0")}, {"completed", false}, {"dismissed_at_slide", std::int64_t{0}}}));
  // The version is stored even though the reader left on the first page, so leaving early also
  // marks it as seen.
  EXPECT_EQ(settings->string(WhatsNewManager::kLastSeenKey), "2.0");

  auto again = present("2.0");
  // 2.0 has three features, so three steps lead from index 0 to the closing page at index 3.
  for (int i = 0; i < 3; ++i) QTest::keyClick(again.get(), Qt::Key_Right);
  EXPECT_TRUE(again->pager().isClosingPage(again->pager().currentIndex()));
  EXPECT_EQ(child<QPushButton>(*again, "next")->text(), "Done");
  QTest::mouseClick(child<QToolButton>(*again, "close"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(again->isVisible());
  EXPECT_EQ(lastOf(AnalyticsEvent::whatsNewDismissed),
            (AnalyticsProperties{
                {"version", std::string("2.0")}, {"completed", true}, {"dismissed_at_slide", std::int64_t{3}}}));
}

// The button acts as a way to finish the sheet: one click reports, opens the tab and dismisses,
// without a separate press of Done.
TEST_F(Sheet, TheClosingButtonReportsThenOpensTheSettingsTabThenCloses) {
  auto sheet = present("1.2.0");
  QTest::keyClick(sheet.get(), Qt::Key_Right);
  QTest::keyClick(sheet.get(), Qt::Key_Right);
  settle();
  // The pages share one container and differ in type, so the cast proves that the second arrow
  // reached the closing page at index 2.
  auto* slide = qobject_cast<GetStartedSlide*>(sheet->currentPage());
  ASSERT_TRUE(slide);
  EXPECT_EQ(text(*slide, "getStartedMessage"), "Enjoy the new Larchwise 1.2.0. Jump in when you're ready.");
  auto* cta = child<QPushButton>(*slide, "cta");
  EXPECT_EQ(cta->text(), "Open Sync");
  // Drops the events from presenting and paging, so the list below holds only what the click
  // caused.
  log.clear();
  QTest::mouseClick(cta, Qt::LeftButton);
  settle();
  EXPECT_EQ(log, (std::vector<std::string>{"whats_new_cta_clicked", "settings Sync", "whats_new_dismissed"}));
  EXPECT_EQ(lastOf(AnalyticsEvent::whatsNewCtaClicked),
            (AnalyticsProperties{{"version", std::string("1.2.0")}, {"cta_type", std::string("open_settings_Sync")}}));
  EXPECT_EQ(lastOf(AnalyticsEvent::whatsNewDismissed),
            (AnalyticsProperties{
                {"version", std::string("1.2.0")}, {"completed", true}, {"dismissed_at_slide", std::int64_t{2}}}));
  EXPECT_EQ(settings->string(WhatsNewManager::kLastSeenKey), "1.2.0");
  EXPECT_FALSE(sheet->isVisible());
}

// With reduced motion a still picture takes the animation's place, and the animation file is not
// loaded at all. The animation view keeps its 128 by 128 size in both cases, so the layout does
// not shift.
TEST_F(Sheet, UnderReduceMotionTheClosingSlideShowsSparklesAndLoadsNoAnimation) {
  for (bool reduced : {true, false}) {
    // Set before the slide is built, since the slide is made anew for each setting.
    reduceMotion = reduced;
    GetStartedSlide slide("2.0", entry("2.0").getStartedAction, {}, {}, environment);
    slide.show();
    settle();
    EXPECT_EQ(shows(slide, "sparkles"), reduced);
    EXPECT_EQ(slide.animation()->isLoaded(), !reduced);
    EXPECT_EQ(slide.animation()->size(), QSize(128, 128));
    EXPECT_EQ(child<QPushButton>(slide, "cta")->text(), "Learn more");
  }
  // Without an action there is nothing to press, so the button is left out and not merely hidden.
  GetStartedSlide bare("3.0", std::nullopt, {}, {}, environment);
  EXPECT_FALSE(bare.findChild<QPushButton*>("cta"));
}

// The manager was built with 2.0 as the running version, so the item needs no version of its own
// and opens that entry.
TEST_F(Sheet, TheHelpItemPresentsTheRunningReleaseManually) {
  QMenuBar bar;
  QAction* item = installWhatsNewMenuCommand(bar, manager, strings);
  ASSERT_EQ(bar.actions().size(), 1);
  EXPECT_EQ(bar.actions()[0]->menu()->actions().size(), 2);  // a separator, then the item
  EXPECT_EQ(item->text(), "What's New");
  settings->setString(WhatsNewManager::kLastSeenKey, "2.0");  // seen: the item opens it anyway
  item->trigger();
  EXPECT_TRUE(manager.isPresented());
  EXPECT_EQ(manager.currentTrigger(), WhatsNewManager::Trigger::manual);
  EXPECT_EQ(lastOf(AnalyticsEvent::whatsNewShown),
            (AnalyticsProperties{{"version", std::string("2.0")}, {"trigger", std::string("manual")}}));
}

// Ties the registry to the version being built: raising the version without adding an entry for it
// fails here.
TEST_F(Sheet, ThisReleasesOwnNotesOpenFromTheHelpMenuAndAReleaseWithoutNotesHasNoItem) {
  const std::string version = build::appVersion();
  // A second manager for the build's own version, since the fixture's is fixed at 2.0. Its
  // analytics are dropped, so they do not mix with the recorded events.
  WhatsNewManager running({*settings, [](AnalyticsEvent, const AnalyticsProperties&) {}, version, registry});
  const auto notes = running.currentVersionEntry();
  ASSERT_TRUE(notes) << "no notes for " << version;
  QMenuBar bar;
  QAction* item = installWhatsNewMenuCommand(bar, running, strings);
  EXPECT_TRUE(item->isVisible());
  item->trigger();
  EXPECT_TRUE(running.isPresented());
  WhatsNewView sheet(running, *notes, environment);
  sheet.show();
  settle();
  // Each of its slides shows its own picture from the application's resources.
  for (const auto& feature : notes->features) {
    FeatureSlide slide(feature, 1, 3, environment);
    slide.show();
    settle();
    // One label with a pixmap is enough. Text labels have a null pixmap, so they cannot satisfy
    // the check.
    bool picture = false;
    for (auto* label : slide.findChildren<QLabel*>()) picture = picture || !label->pixmap().isNull();
    EXPECT_TRUE(picture) << feature.id;
  }

  // No entry exists for this version. The item is still created and returned, so the caller always
  // has an action to hold, but it stays invisible.
  WhatsNewManager unknown({*settings, [](AnalyticsEvent, const AnalyticsProperties&) {}, "9.9.9", registry});
  QMenuBar other;
  EXPECT_FALSE(installWhatsNewMenuCommand(other, unknown, strings)->isVisible());
}

}  // namespace
}  // namespace lw

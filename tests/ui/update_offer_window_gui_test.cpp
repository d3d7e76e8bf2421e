/*
 * Runs an update check from the menu item to the window the user sees, with a real HTTP exchange
 * on loopback. The test publishes a feed and its signature; triggering the item makes the manager
 * ask the backend, which fetches and verifies the feed and reports to both the manager and the
 * window driver. Progress needs the main executor and Qt's event loop together, so tests wait with
 * runUntil rather than with either one. The menu item follows the manager's state, which makes its
 * enabled flag the sign that a check or an offer has ended.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "base/clock.h"
#include "base/executor.h"
#include "base/settings.h"
#include "platform/apps/url_opener.h"
#include "platform/updates/linux/appcast_update_backend.h"
#include "support/appcast_fixture.h"
#include "support/ed25519_key_pair.h"
#include "support/loopback_http_server.h"
#include "support/qt_application.h"
#include "ui/settings/update_manager.h"
#include "ui/settings/update_offer_window.h"

namespace lw {
namespace {

// Finds a message box that is on screen, or returns null. Hidden boxes are passed over because a
// closed one may still exist as a widget.
QMessageBox* openMessageBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// The whole road of a check the user starts from the menu, against a signed feed on loopback.
struct UpdateOffer : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
    QApplication::processEvents();
  }

  // Members are destroyed in reverse order, and the later ones use the earlier ones: the binding
  // joins the menu item to the manager, the manager uses the backend, and the backend gets a
  // pointer to ui. Moving a declaration could leave one of them with a dead object.
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::LoopbackHttpServer server;
  testing::Ed25519KeyPair keys = testing::Ed25519KeyPair::generate();
  platform::FakeUrlOpener opener;
  // Opening a page goes to the fake opener, so no browser starts and the test can read which
  // address was asked for.
  QtUpdateUserDriver ui{"0.1.0", [this](const std::string& url) { opener.open(url); }};
  // The public key comes from the pair that signs in publish(), so a feed published there passes
  // verification.
  std::unique_ptr<UpdateBackend> backend = makeUpdateBackend(
      {server.url("/appcast/appcast.xml"), keys.publicKeyBase64()}, *settings, clock, main, "0.1.0", &ui);
  std::unique_ptr<UpdateManager> updates = std::make_unique<UpdateManager>(
      UpdateManager::Dependencies{*settings, clock, main, *backend, "0.1.0", "1", "larchwise", "12", std::nullopt});
  QAction menuItem{"Check for Updates..."};
  // Enables the item while a check may start and turns a trigger into a user's check.
  Subscription binding = bindCheckForUpdatesAction(menuItem, *updates);

  void publish(const std::vector<testing::FeedItem>& items) {
    const std::string feed = testing::appcastXml(items);
    server.setAnswer("/appcast/appcast.xml", {200, feed, {}});
    // The signature covers the exact bytes of the feed, so both answers are made from the same
    // string. It is served beside the feed under the same name plus .sig.
    server.setAnswer("/appcast/appcast.xml.sig", {200, keys.signBase64(feed), {}});
  }
  // Runs the main executor and Qt's events until `done` holds.
  bool runUntil(const std::function<bool()>& done) {
    // Qt's events are pumped inside the condition, so they advance whenever the executor tests it.
    // The done check comes last and sees the effects of those events.
    return main.runUntil([&] {
      QApplication::processEvents();
      return done();
    });
  }
};

TEST_F(UpdateOffer, AFoundUpdateIsOfferedAndItsDownloadPageOpened) {
  publish({testing::FeedItem::version("0.3.0", "0.3").set("description", "Restores twice as fast.")});
  main.runUntilIdle();
  ASSERT_TRUE(menuItem.isEnabled());

  menuItem.trigger();
  // Waits for both the window and the manager's state: the manager takes in the report through the
  // main executor, so one may be ready before the other.
  ASSERT_TRUE(runUntil([&] { return ui.offerWindow() && updates->updateInProgress(); }));
  UpdateOfferWindow* offer = ui.offerWindow();
  EXPECT_TRUE(offer->isVisible());
  // The title uses the short version 0.3, not the full 0.3.0 that the item also carries.
  EXPECT_EQ(offer->findChild<QLabel*>("offerTitle")->text(), "Larchwise 0.3 is available");
  EXPECT_EQ(offer->findChild<QLabel*>("runningVersion")->text(), "You are running version 0.1.0.");
  EXPECT_TRUE(offer->findChild<QLabel*>("releaseDate")->text().contains("2026"));
  EXPECT_EQ(offer->findChild<QPlainTextEdit*>("releaseNotes")->toPlainText(), "Restores twice as fast.");
  // While the offer is open no second check can start from the menu.
  EXPECT_FALSE(menuItem.isEnabled());

  QTest::mouseClick(offer->findChild<QPushButton*>("openDownloadPage"), Qt::LeftButton);
  // The item above sets just its versions and description, so this address is the fixture's
  // default and says 0.2 although the offer is for 0.3.
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://downloads.example/larchwise/0.2/"});
  ASSERT_TRUE(runUntil([&] { return menuItem.isEnabled(); }));
  // The driver may either drop the window or hide it; both count as closed.
  EXPECT_TRUE(!ui.offerWindow() || !ui.offerWindow()->isVisible());
  EXPECT_FALSE(updates->updateInProgress());
}

TEST_F(UpdateOffer, LaterOrClosingTheWindowPutsTheOfferOff) {
  publish({testing::FeedItem::version("0.3.0", "0.3")});
  main.runUntilIdle();
  // Both ways run in one test, so the second pass also shows that an offer put off is made again
  // at the user's next check.
  for (bool viaLater : {true, false}) {
    menuItem.trigger();
    ASSERT_TRUE(runUntil([&] { return ui.offerWindow() && !menuItem.isEnabled(); }));
    if (viaLater)
      QTest::mouseClick(ui.offerWindow()->findChild<QPushButton*>("later"), Qt::LeftButton);
    else
      ui.offerWindow()->close();
    ASSERT_TRUE(runUntil([&] { return menuItem.isEnabled(); })) << viaLater;
  }
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(UpdateOffer, TheUsersCheckSaysWhenItFoundNothingOrFailed) {
  // The feed offers the version that is already running, and an equal version is not an update.
  publish({testing::FeedItem::version("0.1.0", "0.1")});
  main.runUntilIdle();
  menuItem.trigger();
  // The driver must show the box without blocking. A modal exec() would hold up the event pumping
  // here, and the condition would not be tested again while the box was open.
  ASSERT_TRUE(runUntil([&] { return openMessageBox() != nullptr; }));
  EXPECT_EQ(openMessageBox()->windowTitle(), "You're up to date!");
  // The first box has to be gone before the next check, or the next wait would find it and end at
  // once.
  openMessageBox()->close();
  QApplication::processEvents();

  // The key is right and the signature well formed, but it was made over other bytes. The feed
  // itself is unchanged, so the mismatch alone causes the failure.
  server.setAnswer("/appcast/appcast.xml.sig", {200, keys.signBase64("other bytes"), {}});
  menuItem.trigger();
  ASSERT_TRUE(runUntil([&] { return openMessageBox() != nullptr; }));
  EXPECT_EQ(openMessageBox()->text(), "The update check failed: the feed's signature is not valid.");
  EXPECT_EQ(updates->lastUpdateCheckResult(), "\u274C Update check failed: the feed's signature is not valid");
  EXPECT_TRUE(!ui.offerWindow() || !ui.offerWindow()->isVisible());
  EXPECT_TRUE(menuItem.isEnabled());
}

TEST(UpdateMenuItem, StaysDisabledWithoutAFeed) {
  ensureApplication();
  FakeClock clock;
  ManualExecutor main{clock};
  auto settings = Settings::inMemory();
  // Without a feed a backend object is still returned, so the manager can be built as usual. A
  // null driver is accepted here because no check gets far enough to show anything.
  auto backend = makeUpdateBackend({"", ""}, *settings, clock, main, "0.1.0", nullptr);
  UpdateManager updates({*settings, clock, main, *backend, "0.1.0", "1", "larchwise", "12", std::nullopt});
  QAction menuItem{"Check for Updates..."};
  auto binding = bindCheckForUpdatesAction(menuItem, updates);
  main.runUntilIdle();
  EXPECT_FALSE(menuItem.isEnabled());
  // Qt ignores trigger() on a disabled action, so no check starts and no date is recorded.
  menuItem.trigger();
  main.runUntilIdle();
  EXPECT_FALSE(updates.lastUpdateCheckDate());
}

}  // namespace
}  // namespace lw

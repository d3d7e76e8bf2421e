/*
 * Checks what firing a quick link does to the window and to the row's error state. The minimize,
 * restore and alert callbacks append to one event list, so a single comparison proves both which
 * of them ran and in what order. The launcher fake records each fired link and can fail or hold
 * back its completion, while the executor runs queued work when a test drains it. The tests can
 * therefore look between the launch, the arrival of its completion and the handling of that
 * completion.
 */
#include "ui/main/quick_link_sidebar_row_model.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "support/launch_fakes.h"

namespace lw {
namespace {

struct QuickLinkRow : ::testing::Test {
  FakeClock clock;
  // Built from clock, so it must stay declared after it.
  ManualExecutor main{clock};
  testing::RecordingDeeplinkLauncher launcher;
  std::vector<std::string> events;

  std::unique_ptr<QuickLinkSidebarRowModel> row(const std::string& name = "Standup") {
    QuickLink link;
    link.name = name;
    link.url = "https://meet.example.com/standup";
    ApplicationInfo app;
    app.name = "Zoom";
    return std::make_unique<QuickLinkSidebarRowModel>(
        link, std::vector<ApplicationInfo>{app},
        QuickLinkSidebarRowModel::Dependencies{launcher, main, [this] { events.push_back("minimize"); },
                                               [this] { events.push_back("restore"); },
                                               [this] { events.push_back("alert"); }});
  }
};

TEST_F(QuickLinkRow, SuccessLeavesTheWindowMinimisedAndShowsNothing) {
  auto model = row();
  model->fire();
  main.runUntilIdle();
  EXPECT_EQ(events, std::vector<std::string>{"minimize"});
  EXPECT_EQ(launcher.fired, std::vector<std::string>{"Standup"});
  EXPECT_EQ(launcher.triggers, std::vector<DeeplinkTrigger>{DeeplinkTrigger::click});
  EXPECT_FALSE(model->fireError());
  EXPECT_FALSE(model->showingFireError());
  // With no stored error the message falls back to this text, so it says nothing about whether a
  // launch failed.
  EXPECT_EQ(model->alertMessage(), "Unknown error");
}

TEST_F(QuickLinkRow, EachFailureRestoresTheWindowBeforeItsAlert) {
  const DeeplinkError errors[] = {
      {DeeplinkError::Kind::invalidURL, ""},
      {DeeplinkError::Kind::appLaunchTimeout, "Zoom"},
      {DeeplinkError::Kind::appNotFound, "us.zoom.xos"},
  };
  const char* messages[] = {"Invalid URL: ", "Zoom did not launch within 3 seconds",
                            "App with bundle ID us.zoom.xos not found in profile"};
  for (std::size_t i = 0; i < std::size(errors); ++i) {
    events.clear();
    launcher.failWith = errors[i].description();
    auto model = row();
    model->fire();
    // The completion is handled on a turn of its own.
    EXPECT_EQ(events, std::vector<std::string>{"minimize"});
    // Until this drain only the minimize has happened; restore and alert both come from the queued
    // handling.
    main.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"minimize", "restore", "alert"})) << messages[i];
    EXPECT_TRUE(model->showingFireError());
    EXPECT_EQ(model->alertMessage(), messages[i]);
  }
}

TEST_F(QuickLinkRow, LaterClicksFireAgainAndOnlyFailuresReplaceTheText) {
  auto model = row();
  launcher.failWith = "first";
  model->fire();
  model->fire();  // no waiting for the first one
  main.runUntilIdle();
  EXPECT_EQ(launcher.fired.size(), 2u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "alert"), 2);
  model->closeAlert();
  EXPECT_FALSE(model->showingFireError());

  launcher.failWith.reset();
  events.clear();
  model->fire();
  main.runUntilIdle();
  // A success leaves no restore or alert behind, even though an earlier failure is still stored.
  EXPECT_EQ(events, std::vector<std::string>{"minimize"});
  EXPECT_EQ(model->fireError(), "first");  // kept, not shown

  launcher.failWith = "second";
  model->fire();
  main.runUntilIdle();
  EXPECT_TRUE(model->showingFireError());
  EXPECT_EQ(model->alertMessage(), "second");
}

TEST_F(QuickLinkRow, LateCompletionAfterTheRowIsGoneDoesNothing) {
  launcher.holdCompletions = true;
  launcher.failWith = "App with bundle ID x not found in profile";
  auto model = row();
  model->fire();
  model.reset();
  // Runs the completion after its row was destroyed, so the closure must not reach into the row
  // without checking that it still exists.
  launcher.held.front()();
  main.runUntilIdle();
  EXPECT_EQ(events, std::vector<std::string>{"minimize"});

  // The completion arriving while the row lives, but handled after it went.
  model = row();
  model->fire();
  // The newest held completion belongs to the second row. It only queues the handling, and the row
  // is destroyed before the executor gets to it.
  launcher.held.back()();
  model.reset();
  main.runUntilIdle();
  // Two launches give two minimizes; neither failure may restore the window or raise an alert.
  EXPECT_EQ(events, (std::vector<std::string>{"minimize", "minimize"}));
}

}  // namespace
}  // namespace lw

/*
 * Drives AppearanceManager against in-memory settings, a recording backend and a main-thread
 * executor that runs only when told to. The tests set the stored text or switch the backend's
 * system scheme, then compare what the backend was given with what the observers received. Because
 * posted work waits for runUntilIdle(), they can tell an effect that happens at once from one that
 * needs a main-thread turn.
 */
#include "ui/settings/appearance_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/clock.h"
#include "base/executor.h"
#include "base/settings.h"
#include "support/appearance_fake.h"

namespace lw {
namespace {

using Mode = AppearanceManager::ColorSchemeMode;

struct Appearance : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingAppearanceBackend backend;
  std::vector<ColorScheme> published;

  std::unique_ptr<AppearanceManager> make() { return std::make_unique<AppearanceManager>(*settings, main, backend); }
  // The caller has to hold the returned subscription for as long as it wants schemes recorded; the
  // callback writes into the fixture.
  Subscription record(AppearanceManager& manager) {
    return manager.observeColorScheme([this](ColorScheme s) { published.push_back(s); });
  }
};

TEST_F(Appearance, StoredTextDecidesTheModeAndTheFirstApplication) {
  struct Case {
    std::optional<std::string> stored;
    Mode mode;
    std::optional<ColorScheme> appearance;
    ColorScheme scheme;
  };
  backend.system = ColorScheme::dark;
  const Case cases[] = {
      {std::nullopt, Mode::system, std::nullopt, ColorScheme::dark},
      {"sepia", Mode::system, std::nullopt, ColorScheme::dark},
      {"Light", Mode::system, std::nullopt, ColorScheme::dark},
      {"light", Mode::light, ColorScheme::light, ColorScheme::light},
      {"dark", Mode::dark, ColorScheme::dark, ColorScheme::dark},
  };
  for (const Case& c : cases) {
    // Without this the first case, which stores nothing, could not be told from a leftover text of
    // the case before it.
    settings->remove("colorScheme");
    if (c.stored) settings->setString("colorScheme", *c.stored);
    backend.applied.clear();
    auto manager = make();
    EXPECT_EQ(manager->getColorSchemeMode(), c.mode) << c.stored.value_or("(none)");
    // Construction alone applies the appearance, exactly once. An empty optional means no
    // override, so the scheme expected below is then the backend's dark.
    EXPECT_EQ(backend.applied, std::vector<std::optional<ColorScheme>>{c.appearance});
    EXPECT_EQ(manager->colorScheme(), c.scheme);
    // Reading never writes: an unknown text stays until the user picks.
    EXPECT_EQ(settings->string("colorScheme"), c.stored);
  }
}

TEST_F(Appearance, FixedModesIgnoreTheSystemAndSystemFollowsItAfterOneTurn) {
  settings->setString("colorScheme", "dark");
  auto manager = make();
  auto subscription = record(*manager);
  backend.switchSystem(ColorScheme::light);
  // Running the queue shows that the switch was ignored, not merely waiting for its turn.
  main.runUntilIdle();
  EXPECT_TRUE(published.empty());

  manager->setColorSchemeMode(Mode::system);  // on the main thread: applied at once
  EXPECT_EQ(published, std::vector<ColorScheme>{ColorScheme::light});
  backend.switchSystem(ColorScheme::dark);
  // The system switch has only queued its work here, so the count stays at 1 until the single task
  // runs.
  EXPECT_EQ(published.size(), 1u);
  EXPECT_EQ(main.runUntilIdle(), 1u);
  EXPECT_EQ(published, (std::vector<ColorScheme>{ColorScheme::light, ColorScheme::dark}));

  // An unchanged scheme is published again.
  manager->applyAppearance();
  EXPECT_EQ(published.size(), 3u);
}

TEST_F(Appearance, SetFromAnotherThreadStoresThereAndAppliesOnTheMainThread) {
  auto manager = make();
  auto subscription = record(*manager);
  // Joining first makes the checks deterministic: the setter has returned, while its application
  // still waits in the main executor.
  std::thread([&] { manager->setColorSchemeMode(Mode::dark); }).join();
  EXPECT_EQ(settings->string("colorScheme"), "dark");
  EXPECT_TRUE(published.empty());
  main.runUntilIdle();
  EXPECT_EQ(published, std::vector<ColorScheme>{ColorScheme::dark});

  // Gone before its turn: nothing happens.
  std::thread([&] { manager->setColorSchemeMode(Mode::light); }).join();
  backend.applied.clear();
  subscription = {};
  // The manager goes while its task is still queued, so that task must cope with the manager being
  // gone.
  manager.reset();
  main.runUntilIdle();
  EXPECT_TRUE(backend.applied.empty());
}

}  // namespace
}  // namespace lw

/*
 * Checks the step that moves environment-like options from a workspace's applications into its
 * environment section and turns deep links found there into quick links. The Reorganise tests call
 * the function on workspaces in memory and compare the result and the list of changed names. The
 * EnvMigration tests let it run while a store is being built, where a flag in the settings decides
 * whether it runs at all. They therefore write the store file and remove the flag before
 * makeStore(), then look at memory, disk, log and banner.
 */
#include "base/log.h"
#include "store/store_fixture.h"

namespace lw::testing {
namespace {

// Each option gets a fresh id, so a test can follow it through a move that changes its name and
// type.
AppOption option(std::string name, AppOptionType type, std::string value, bool enabled = true) {
  return AppOption{Uuid::random(), std::move(name), type, std::move(value), enabled};
}

ApplicationInfo app(std::vector<AppOption> options) {
  ApplicationInfo a;
  a.name = "App";
  a.customOptions = std::move(options);
  return a;
}

TEST(Reorganise, UntouchedWorkspaceIsReturnedUnchangedAndNotNamed) {
  BrowserProfile p = workspace("Plain");
  // Folder, file, terminal command and deep link options belong to the application and stay there.
  p.applications.push_back(
      app({option("Dir", AppOptionType::folder, "/x"), option("F", AppOptionType::file, "/y"),
           option("Cmd", AppOptionType::terminalCommand, "ls"), option("Link", AppOptionType::deeplink, "app://x")}));
  // An entry that is already a text field keeps its name as written, blank and lower case
  // included; a folder entry of the same name is converted further down.
  p.environmentCredentials.push_back(option("Credentials folder", AppOptionType::textField, "/creds"));
  p.environmentCredentials.push_back(option("TOKEN", AppOptionType::secretField, "s"));
  auto result = ProfileManager::reorganiseEnvironmentSection({p}, {});
  EXPECT_TRUE(result.changedNames.empty());
  EXPECT_EQ(result.profiles, std::vector<BrowserProfile>{p});
}

TEST(Reorganise, ApplicationOptionsMoveWithCanonicalNames) {
  // A value found among the known AWS profile names turns the option into a dropdown, even from a
  // secret field. The next one holds "nobody", which is not known, so it keeps its type and only
  // its name changes.
  const AppOption awsKnown = option("aws_profile", AppOptionType::secretField, "dev");
  const AppOption awsUnknown = option("AWS_Profile", AppOptionType::textField, "nobody");
  const AppOption dbUrl = option("Database URL", AppOptionType::textField, "postgres://db");
  const AppOption dbSecret = option("Database URL", AppOptionType::secretField, "postgres://user:pw@db");
  const AppOption choice = option("REGION", AppOptionType::dropdown, "eu");
  const AppOption folder = option("Dir", AppOptionType::folder, "/x");

  BrowserProfile p = workspace("Moved");
  p.applications.push_back(app({folder, awsKnown, dbUrl}));
  p.applications.push_back(app({awsUnknown, dbSecret, choice}));
  // "dev" is the only AWS profile name known to this call.
  auto result = ProfileManager::reorganiseEnvironmentSection({p}, {"dev"});
  EXPECT_EQ(result.changedNames, std::vector<std::string>{"Moved"});
  const BrowserProfile& out = result.profiles[0];
  EXPECT_EQ(out.applications[0].customOptions, std::vector<AppOption>{folder});
  EXPECT_TRUE(out.applications[1].customOptions.empty()) << "an application whose options all move keeps none";

  // The expected order is application by application, then option by option. Entries with the same
  // name are not merged: both AWS_PROFILE and both DATABASE_URL entries survive and are told apart
  // by id.
  struct Expected {
    Uuid id;
    std::string name;
    AppOptionType type;
  } expected[] = {
      {awsKnown.id, "AWS_PROFILE", AppOptionType::dropdown},
      {dbUrl.id, "DATABASE_URL", AppOptionType::textField},
      {awsUnknown.id, "AWS_PROFILE", AppOptionType::textField},
      {dbSecret.id, "DATABASE_URL", AppOptionType::secretField},  // a secret never becomes visible
      {choice.id, "REGION", AppOptionType::dropdown},
  };
  // The loop below indexes both lists, so a wrong size has to end the test here.
  ASSERT_EQ(out.environmentCredentials.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(out.environmentCredentials[i].id, expected[i].id);
    EXPECT_EQ(out.environmentCredentials[i].name, expected[i].name);
    EXPECT_EQ(out.environmentCredentials[i].type, expected[i].type);
  }
  EXPECT_EQ(out.environmentCredentials[3].value, "postgres://user:pw@db");
}

TEST(Reorganise, DeepLinkEntriesBecomeQuickLinks) {
  BrowserProfile p = workspace("Links");
  QuickLink existing;
  existing.id = Uuid::random();
  existing.name = "Known";
  existing.url = "https://known.example";
  p.quickLinks.push_back(existing);
  p.environmentCredentials = {
      option("Dup", AppOptionType::deeplink, "https://known.example"),
      option("", AppOptionType::deeplink, "https://web.example"),
      option("Upper", AppOptionType::deeplink, "HTTP://shout.example"),
      option("Off", AppOptionType::deeplink, "slack://open", false),
      option("Credentials folder", AppOptionType::folder, "/creds"),
  };
  auto result = ProfileManager::reorganiseEnvironmentSection({p}, {});
  ASSERT_EQ(result.changedNames.size(), 1u);
  const BrowserProfile& out = result.profiles[0];
  ASSERT_EQ(out.environmentCredentials.size(), 1u);
  EXPECT_EQ(out.environmentCredentials[0].name, "CREDENTIALS_FOLDER");
  EXPECT_EQ(out.environmentCredentials[0].type, AppOptionType::textField);

  ASSERT_EQ(out.quickLinks.size(), 4u) << "no link added for a URL already linked";
  struct Link {
    std::string name, url;
    QuickLinkType type;
    bool enabled;
  } links[] = {
      {"Quick Link", "https://web.example", QuickLinkType::webURL, true},
      {"Upper", "HTTP://shout.example", QuickLinkType::appDeeplink, true},
      {"Off", "slack://open", QuickLinkType::appDeeplink, false},
  };
  // The link that was there before keeps index 0, so the new ones start at 1, in the order of the
  // entries.
  for (std::size_t i = 0; i < std::size(links); ++i) {
    const QuickLink& q = out.quickLinks[i + 1];
    SCOPED_TRACE(q.url);
    EXPECT_EQ(q.name, links[i].name);
    EXPECT_EQ(q.url, links[i].url);
    EXPECT_EQ(q.type, links[i].type);
    EXPECT_EQ(q.category, QuickLinkCategory::custom);
    EXPECT_EQ(q.isEnabled, links[i].enabled);
    // A converted link opens on a switch exactly when its entry was enabled, so a disabled one
    // does not start opening by itself.
    EXPECT_EQ(q.autoOpenOnProfileSwitch, links[i].enabled);
    EXPECT_FALSE(q.isPinned);
  }
}

// No link is added, yet the entry leaves the environment section. The workspace must be named as
// changed, or that removal would go unreported.
TEST(Reorganise, ADuplicateDeepLinkAloneStillCountsAsAChange) {
  BrowserProfile p = workspace("Dup");
  QuickLink existing;
  existing.url = "https://known.example";
  p.quickLinks.push_back(existing);
  p.environmentCredentials = {option("Dup", AppOptionType::deeplink, "https://known.example")};
  // The second workspace has nothing to move; it stays in the result at its own index and is not
  // named.
  auto result = ProfileManager::reorganiseEnvironmentSection({p, workspace("Other")}, {});
  EXPECT_EQ(result.changedNames, std::vector<std::string>{"Dup"});
  EXPECT_EQ(result.profiles[0].quickLinks.size(), 1u);
  EXPECT_EQ(result.profiles[1].name, "Other");
}

using EnvMigration = StoreFixture;

TEST_F(EnvMigration, RunsOnceWritesAndLeavesABanner) {
  std::vector<BrowserProfile> profiles;
  for (const char* name : {"A", "B", "Plain", "C", "D"}) {
    BrowserProfile p = workspace(name);
    // "Plain" gets no option, so four of the five workspaces change and it must be absent from the
    // log line and the banner.
    if (std::string(name) != "Plain")
      p.applications.push_back(app({option("AWS_PROFILE", AppOptionType::textField, "dev")}));
    profiles.push_back(p);
  }
  writeStore(profiles);
  settings->remove("migration_envvars_to_environment_v1_completed");
  // This has to be set before makeStore(), since the migration runs in there and needs "dev" to
  // choose the dropdown type.
  awsNames = {"dev"};
  log::Capture capture;
  auto store = makeStore();

  EXPECT_TRUE(settings->boolValue("migration_envvars_to_environment_v1_completed"));
  EXPECT_EQ(store->profiles()[0].environmentCredentials[0].type, AppOptionType::dropdown);
  // The migrated list is already on disk when makeStore() returns.
  EXPECT_EQ(syncedOnDisk()[0].environmentCredentials.size(), 1u);
  EXPECT_TRUE(capture.contains("✅ Env-section migration: reorganised 4 profile(s): A, B, C, D"));
  ASSERT_TRUE(store->pendingEnvVarMigrationBanner());
  const auto& banner = *store->pendingEnvVarMigrationBanner();
  // The banner lists the first three names and counts the rest: 4 − 3 gives "and 1 more".
  EXPECT_EQ(banner.displayedProfileNames, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(banner.totalAffected, 4);
  EXPECT_TRUE(banner.message().ends_with("Affected profiles: A, B, C and 1 more."));
  // Draining the main thread first gives the check weight: a sync request still waiting there
  // would otherwise go unseen.
  mainThread.runUntilIdle();
  EXPECT_TRUE(syncEngine.syncRequests.empty());

  // Once recorded, it never runs again.
  writeStore(profiles);
  // The file holds the old layout again but the flag is now set, so the option stays with its
  // application.
  auto again = makeStore();
  EXPECT_EQ(again->pendingEnvVarMigrationBanner(), std::nullopt);
  EXPECT_EQ(again->profiles()[0].applications[0].customOptions.size(), 1u);
}

TEST_F(EnvMigration, NothingToDoWritesNothingButIsStillRecorded) {
  writeStore({workspace("Plain")});
  // Taken after writeStore(), so the comparison at the end shows that loading left the file's
  // bytes alone.
  const std::string before = read(syncableFile());
  settings->remove("migration_envvars_to_environment_v1_completed");
  log::Capture capture;
  auto store = makeStore();
  EXPECT_TRUE(capture.contains("✅ Env-section migration: no profiles needed reorganisation"));
  EXPECT_EQ(store->pendingEnvVarMigrationBanner(), std::nullopt);
  EXPECT_TRUE(settings->boolValue("migration_envvars_to_environment_v1_completed"));
  EXPECT_EQ(read(syncableFile()), before);
}

}  // namespace
}  // namespace lw::testing

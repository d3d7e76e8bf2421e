// The Firefox companion setup's states, its address check and its once-a-second connection poll.

#include "capture/firefox_setup_sheet_model.h"

#include <gtest/gtest.h>

#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "capture/capture_setup_controller.h"

namespace lw {
namespace {

using Choice = FirefoxCaptureBridge::Choice;
using State = FirefoxSetupSheetModel::State;

// The comparison is exact, so capitals are refused even where a browser would accept them. What
// follows the host matters as much: a dot makes it a longer host name, and an @ turns it into a
// user name in front of another host. A port needs its digits, and a space anywhere spoils the
// address.
TEST(CompanionURL, OnlyHttpsOnTheAddOnSiteItself) {
  struct Case {
    const char* url;
    bool usable;
  } cases[] = {
      {"https://addons.mozilla.org/firefox/addon/larchwise-companion/", true},
      {"https://addons.mozilla.org", true},
      {"https://addons.mozilla.org:443/x", true},
      {"", false},
      {"http://addons.mozilla.org/x", false},
      {"HTTPS://addons.mozilla.org/x", false},
      {"https://ADDONS.mozilla.org/x", false},
      {"https://addons.mozilla.org.evil.example/x", false},
      {"https://addons.mozilla.org@evil.example/x", false},
      {"https://evil.example/?https://addons.mozilla.org/", false},
      {"https://addons.mozilla.org/ x", false},
      {"https://addons.mozilla.org:/x", false},
      {"--help", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUsableCompanionURL(c.url), c.usable) << c.url;
}

// Stands in for everything around the sheet and records what it asks for. The callbacks read
// firefoxes, needsSetup, installFails and shipped when they are called, so a test can change these
// under a living sheet. The address and signedCompanion are handed over in make(), so the tests
// set them first.
struct Sheet : ::testing::Test {
  FakeClock clock;
  // Runs delayed work only when a test calls advanceBy, so the poll happens at known moments. It
  // is built on clock, which therefore has to be declared before it.
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  int firefoxes = 1;
  bool needsSetup = true;
  bool installFails = false;
  int installs = 0;
  std::vector<std::string> opened;
  std::vector<Choice> choices;
  std::string url = "https://addons.mozilla.org/firefox/addon/larchwise/";
  std::filesystem::path shipped = "/nonexistent/larchwise-companion.xpi";
  bool signedCompanion = false;
  std::vector<std::filesystem::path> handedToFirefox;

  std::unique_ptr<FirefoxSetupSheetModel> make() {
    return std::make_unique<FirefoxSetupSheetModel>(FirefoxSetupSheetModel::Dependencies{
        *settings, main, [this] { return firefoxes; }, [this] { return needsSetup; },
        [this]() -> Result<std::filesystem::path> {
          // Counts attempts, so a failing install is included.
          ++installs;
          if (installFails) return Error{"no host", 2};
          return shipped;
        },
        [this](const std::string& u) { opened.push_back(u); }, url, [this](Choice c) { choices.push_back(c); },
        [this](const std::filesystem::path& f) { handedToFirefox.push_back(f); }, signedCompanion});
  }
};

TEST_F(Sheet, SetUpOpensThePageThenThePollFindsTheConnectionAndLosesItAgain) {
  auto sheet = make();
  EXPECT_EQ(sheet->state(), State::intro);
  EXPECT_EQ(sheet->height(), 460);
  main.advanceBy(Seconds(3));
  EXPECT_EQ(sheet->state(), State::intro) << "no checks before the setup";

  sheet->primaryAction();
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(opened, (std::vector<std::string>{url}));
  EXPECT_EQ(sheet->state(), State::connecting);
  EXPECT_EQ(sheet->title(), "Connect Firefox");
  EXPECT_EQ(sheet->statusText(), "Not connected yet");

  sheet->primaryAction();  // "Check Connection", still not connected
  EXPECT_EQ(sheet->message(), FirefoxSetupSheetModel::kNoConnection);
  EXPECT_EQ(sheet->height(), 768);

  // Connected takes both a running Firefox and nothing left to set up. Both hold now, and one
  // second is enough for the next poll to notice.
  needsSetup = false;
  main.advanceBy(Seconds(1));
  EXPECT_EQ(sheet->state(), State::ready);
  EXPECT_FALSE(sheet->message()) << "a found connection clears the message";
  EXPECT_EQ(sheet->primaryLabel(), "Capture Workspace");
  EXPECT_EQ(sheet->height(), 320);

  firefoxes = 0;  // Firefox quit: not connected, although nothing needs setting up
  main.advanceBy(Seconds(1));
  EXPECT_EQ(sheet->state(), State::connecting);
  EXPECT_TRUE(choices.empty()) << "Ready never completes by itself";

  firefoxes = 1;
  main.advanceBy(Seconds(1));
  ASSERT_EQ(sheet->state(), State::ready);
  needsSetup = true;  // dropped just before the press: the fresh check fails
  sheet->primaryAction();
  EXPECT_TRUE(choices.empty());
  EXPECT_EQ(sheet->state(), State::connecting);
  EXPECT_EQ(sheet->message(), FirefoxSetupSheetModel::kNoConnection);
  // The sheet is still connecting, and no poll runs before the press. One press makes its own
  // check and, when that succeeds, reports the choice at once without a second press in the ready
  // state.
  needsSetup = false;
  sheet->primaryAction();
  EXPECT_EQ(choices, (std::vector<Choice>{Choice::connected}));

  // A poll left in the executor would run during the next five seconds on a sheet that is gone.
  sheet.reset();
  main.advanceBy(Seconds(5));  // the poll ends with the sheet
}

TEST_F(Sheet, AnUnusableAddressOrAFailedManifestOpensNothing) {
  url = "http://addons.mozilla.org/x";
  auto sheet = make();
  // Neither way is open: the address is not https, and the shipped path names no file. The sheet
  // still moves on to connecting and explains itself there through the message.
  sheet->primaryAction();
  EXPECT_EQ(sheet->state(), State::connecting);
  EXPECT_EQ(sheet->message(), FirefoxSetupSheetModel::kNotAvailable) << "no address and no shipped file";
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(handedToFirefox.empty());

  url = "https://addons.mozilla.org/x";
  // The address is good this time, so the failed manifest alone has to keep the page from opening.
  // The manifest therefore comes before the page.
  installFails = true;
  auto second = make();
  second->primaryAction();
  EXPECT_EQ(second->message(), FirefoxSetupSheetModel::kPreparationFailed);
  EXPECT_TRUE(opened.empty());
}

// Without an install address the sheet hands the shipped file to Firefox, after the manifests, and
// says plainly where an unsigned companion can stay.
TEST_F(Sheet, WithoutAnAddressTheShippedCompanionGoesToFirefox) {
  files::TemporaryDirectory dir;
  shipped = dir.path() / "larchwise-companion.xpi";
  // Two bytes are enough here, as the sheet hands the file over without judging its content.
  ASSERT_TRUE(files::writeAtomically(shipped, "PK"));
  url = "";
  auto sheet = make();
  sheet->primaryAction();
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(handedToFirefox, (std::vector<std::filesystem::path>{shipped}));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(sheet->state(), State::connecting);
  EXPECT_EQ(sheet->message(), FirefoxSetupSheetModel::kUnsignedCompanion);

  signedCompanion = true;
  auto second = make();
  second->primaryAction();
  // The list spans all sheets of this test: one entry from the first and one from the second. It
  // stays at two below, because the third sheet opens the address instead.
  EXPECT_EQ(handedToFirefox.size(), 2u);
  EXPECT_FALSE(second->message()) << "a signed companion needs no warning";

  url = "https://addons.mozilla.org/x";  // an address, when the build has one, comes first
  auto third = make();
  third->primaryAction();
  EXPECT_EQ(opened, (std::vector<std::string>{url}));
  EXPECT_EQ(handedToFirefox.size(), 2u);
}

TEST_F(Sheet, DontAskAgainIsStoredAtOnceAndEveryStateCanLeave) {
  auto sheet = make();
  sheet->setHidePrompt(true);
  // Read back before any choice is made, so the setting cannot depend on how the sheet is left.
  EXPECT_TRUE(settings->boolValue(CaptureSetupController::kHideFirefoxPromptKey));
  sheet->captureWithoutTabs();
  // The first choice was made before the setup and the next one comes after this press, so leaving
  // is tried on both sides of it.
  sheet->primaryAction();
  sheet->cancel();
  EXPECT_EQ(choices, (std::vector<Choice>{Choice::withoutTabs, Choice::cancel}));
}

}  // namespace
}  // namespace lw

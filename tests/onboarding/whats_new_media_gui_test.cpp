#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/string_table.h"
#include "onboarding/whatsnew/qt_video_backend.h"
#include "onboarding/whatsnew/vector_animation_view.h"
#include "onboarding/whatsnew/video_player_view.h"
#include "support/qt_application.h"

// The real players: Qt Multimedia over GStreamer, and rlottie.
namespace lw {
namespace {

namespace fs = std::filesystem;

const fs::path kClip = fs::path(LARCHWISE_TEST_FIXTURES) / "whatsnew" / "test-pattern.mp4";
const fs::path kDone = fs::path(LARCHWISE_TEST_FIXTURES) / ".." / ".." / "resources" / "animations" / "Done.json";
// Generous: a loaded machine may take long to start a pipeline; nothing here measures time.
constexpr int kWaitMs = 60000;

// The first `bytes` of a file, as a damaged copy.
void copyPrefix(const fs::path& from, const fs::path& to, std::size_t bytes) {
  std::ifstream in(from, std::ios::binary);
  std::string data(bytes, '\0');
  in.read(data.data(), static_cast<std::streamsize>(bytes));
  data.resize(static_cast<std::size_t>(in.gcount()));
  std::ofstream(to, std::ios::binary) << data;
}

struct RealMedia : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }

  files::TemporaryDirectory resources{"whatsnew-media"};
  FakeClock clock;
  ManualExecutor main{clock};
  StringTable strings;
  WhatsNewEnvironment environment{main,
                                  strings,
                                  resources.path(),
                                  "",
                                  [] { return false; },
                                  [](QWidget& host) { return makeQtVideoBackend(host); },
                                  {},
                                  std::nullopt};

  // Plays WhatsNew/<name>.mp4 until the state settles on `expected` or the wait runs out.
  PlaybackState playUntil(const std::string& name, PlaybackState expected) {
    PlaybackState state = PlaybackState::loading;
    VideoPlayerView view({name, "mp4", std::nullopt}, "clip",
                         {[&] { return state; }, [&](PlaybackState s) { state = s; }}, environment);
    view.resize(440, 369);
    view.show();
    EXPECT_TRUE(view.hasPlayer());
    (void)QTest::qWaitFor(
        [&] {
          main.runUntilIdle();
          return state == expected;
        },
        kWaitMs);
    return state;
  }
};

TEST_F(RealMedia, TheTestClipBecomesReadyAndAFileThatIsNoVideoFails) {
  ASSERT_TRUE(fs::is_regular_file(kClip)) << "scripts/make-test-clip makes it";
  fs::create_directories(resources.path() / "WhatsNew");
  fs::copy_file(kClip, resources.path() / "WhatsNew" / "clip.mp4");
  // Bytes that are no video at all. A copy cut short was not enough: the player sometimes kept
  // waiting for the rest of it and never reported a failure.
  std::ofstream(resources.path() / "WhatsNew" / "broken.mp4", std::ios::binary) << std::string(4096, 'x');

  EXPECT_EQ(playUntil("clip", PlaybackState::ready), PlaybackState::ready);
  EXPECT_EQ(playUntil("broken", PlaybackState::failed), PlaybackState::failed);
}

TEST_F(RealMedia, TheDoneAnimationDrawsAndADamagedCopyLeavesThePlaceholder) {
  const auto drawnPixels = [](const QImage& image) {
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
    return drawn;
  };
  VectorAnimationView done(kDone, [] { return false; });
  done.resize(128, 128);
  done.show();
  ASSERT_TRUE(done.isLoaded());
  EXPECT_GT(drawnPixels(done.frame()), 128 * 128 / 10);

  const fs::path damaged = resources.path() / "Done.json";
  copyPrefix(kDone, damaged, fs::file_size(kDone) / 2);
  for (const fs::path& file : {damaged, resources.path() / "Missing.json"}) {
    VectorAnimationView placeholder(file, [] { return false; });
    placeholder.resize(128, 128);
    placeholder.show();
    EXPECT_FALSE(placeholder.isLoaded()) << file;
    EXPECT_TRUE(placeholder.frame().isNull());
    EXPECT_EQ(placeholder.size(), QSize(128, 128));
  }
}

}  // namespace
}  // namespace lw

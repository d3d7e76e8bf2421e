// The platform tiling check on a scripted preferences domain.

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "tiling-extras/snap_areas.h"
#include "tiling-extras/tiling_conflict_check.h"
#include "tiling-extras/window_manager_tiling_prefs.h"

#include <sys/stat.h>

#include "base/files.h"
#include "platform/process/linux/posix_process_runner.h"

namespace lw {
namespace {

using Check = TilingConflictCheck;

// The nested optional in value keeps two cases apart: an empty outer one means the setting cannot
// be read, and an empty inner one means it can be read but the key is absent. Writes go straight
// into the map, so a later read sees them.
struct FakePrefs final : PlatformTilingPrefs {
  std::optional<PlatformVersion> v;
  bool opens = true;
  std::map<std::string, bool> values;
  std::optional<PlatformVersion> version() const override { return v; }
  std::optional<std::optional<bool>> value(const std::string& key) const override {
    if (!opens) return std::nullopt;
    auto it = values.find(key);
    return it == values.end() ? std::optional<bool>() : std::optional<bool>(it->second);
  }
  void setValue(const std::string& key, bool value) override { values[key] = value; }
};

// The check is declared last because it is built from the members above it. Its callbacks hold
// this, so a fixture must stay where it was built. The answer is read when the question comes,
// which lets a test choose it after construction.
struct Fixture {
  FakePrefs prefs;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  NotificationCenter center;
  SnapAreaModel snapAreas{defaults};
  Check::Choice answer = Check::Choice::dismiss;
  int asked = 0;
  std::vector<Check::Notice> notices;
  std::vector<json::Json> snapping;
  Subscription s = center.addObserver("windowSnapping", [this](const json::Json& j) { snapping.push_back(j); });
  Check check{prefs,
              defaults,
              center,
              snapAreas,
              [] { return ScreenContext{}; },
              {[this] {
                 ++asked;
                 return answer;
               },
               [this](Check::Notice n) { notices.push_back(n); }}};
};

// Each row gives a platform version, the stored keys and the user's choice, then what the check
// should leave behind. The notified flag is set once a check gets past the version and the
// snapping setting, even if it finds nothing to ask. The first three rows stop before that point.
TEST(TilingConflictCheckTest, DecisionTable) {
  struct Case {
    const char* name;
    std::optional<PlatformVersion> version;
    std::map<std::string, bool> stored;
    Check::Choice answer;
    bool snappingOff;
    bool topConfigured;
    int asked;
    std::vector<Check::Notice> notices;
    std::map<std::string, bool> after;
    bool notified;
  };
  using N = Check::Notice;
  using C = Check::Choice;
  // With these two keys off there is no general conflict left, so no question is asked. The top
  // edge key is missing, and a missing key counts as on, which leaves the top edge step to act by
  // itself.
  const std::map<std::string, bool> edgeOff{{Check::kEdgeDrag, false}, {Check::kOptionAccelerator, false}};
  // Choosing to disable tiling in the platform writes all three keys, even on 15.0. The separate
  // top edge step, by contrast, needs 15.1.
  const std::map<std::string, bool> allOff{
      {Check::kEdgeDrag, false}, {Check::kOptionAccelerator, false}, {Check::kTopEdgeDrag, false}};
  const Case cases[] = {
      {"older platform does nothing", PlatformVersion{14, 6}, {}, C::dismiss, false, true, 0, {}, {}, false},
      {"no platform tiling here", std::nullopt, {}, C::dismiss, false, true, 0, {}, {}, false},
      {"snapping off does nothing", PlatformVersion{15, 0}, {}, C::dismiss, true, true, 0, {}, {}, false},
      {"absent keys conflict, dismissed", PlatformVersion{15, 0}, {}, C::dismiss, false, true, 1, {}, {}, true},
      {"disable in the platform",
       PlatformVersion{15, 0},
       {},
       C::disableInPlatform,
       false,
       true,
       1,
       {N::platformTilingDisabled},
       allOff,
       true},
      {"disable in the engine",
       PlatformVersion{15, 0},
       {},
       C::disableInEngine,
       false,
       true,
       1,
       {N::engineTilingDisabled},
       {},
       true},
      {"top tiling switched off",
       PlatformVersion{15, 1},
       edgeOff,
       C::dismiss,
       false,
       true,
       0,
       {N::platformTopTilingDisabled},
       allOff,
       true},
      {"top tiling kept without a top area",
       PlatformVersion{15, 1},
       edgeOff,
       C::dismiss,
       false,
       false,
       0,
       {},
       edgeOff,
       true},
      {"top tiling needs 15.1", PlatformVersion{15, 0}, edgeOff, C::dismiss, false, true, 0, {}, edgeOff, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.prefs.v = c.version;
    f.prefs.values = c.stored;
    f.answer = c.answer;
    if (c.snappingOff) f.defaults.windowSnapping.setEnabled(false);
    // The top area has to be removed for both orientations; if either kept it, the platform's top
    // tiling could still be in the way.
    if (!c.topConfigured) {
      f.snapAreas.setLandscape(Directional::t, std::nullopt);
      f.snapAreas.setPortrait(Directional::t, std::nullopt);
    }
    f.check.checkMacOSTilingConflict(false);
    EXPECT_EQ(f.asked, c.asked);
    EXPECT_EQ(f.notices, c.notices);
    EXPECT_EQ(f.prefs.values, c.after);
    EXPECT_EQ(f.defaults.internalTilingNotified.enabled(), c.notified);
    // The choice counts only in rows where the question was really asked, hence the second
    // condition.
    bool engineOff = c.answer == C::disableInEngine && c.asked;
    // The setting has three states. It is false when the row or the engine switched it off, and
    // otherwise it must still be unset, because a stored true would mean the check wrote something
    // it had no reason to.
    EXPECT_EQ(f.defaults.windowSnapping.enabled(), engineOff       ? std::optional<bool>(false)
                                                   : c.snappingOff ? std::optional<bool>(false)
                                                                   : std::nullopt);
    EXPECT_EQ(f.snapping.size(), engineOff ? 1u : 0u);
  }
}

// The first check switches the key off and says so. After the key is erased, which again reads as
// on, the second check switches it off without a word, so the count of notices stays at 1.
TEST(TilingConflictCheckTest, TheTopNoticeIsShownOnlyTheFirstTime) {
  Fixture f;
  f.prefs.v = PlatformVersion{15, 2};
  f.prefs.values = {{Check::kEdgeDrag, false}, {Check::kOptionAccelerator, false}};
  f.check.checkMacOSTilingConflict(false);
  f.prefs.values.erase(Check::kTopEdgeDrag);  // switched back on by the user
  f.check.checkMacOSTilingConflict(false);
  EXPECT_EQ(f.notices.size(), 1u);
  EXPECT_EQ(f.prefs.values.at(Check::kTopEdgeDrag), false);
}

TEST(TilingConflictCheckTest, OnLinuxTheCheckStopsWithALogLineAndWritesNothing) {
  UnavailablePlatformTilingPrefs prefs;
  auto settings = Settings::inMemory();
  Defaults defaults(*settings);
  NotificationCenter center;
  SnapAreaModel snapAreas(defaults);
  // No callbacks are supplied, so the check has to stop before it needs the screens, a question or
  // a notice.
  TilingConflictCheck check(prefs, defaults, center, snapAreas, {}, {});
  log::Capture capture;
  check.checkMacOSTilingConflict(false);
  EXPECT_TRUE(capture.contains("No window manager tiling preferences"));
  EXPECT_FALSE(defaults.internalTilingNotified.enabled());
  // The flag also reads as off when it was never stored, so looking for the stored object is what
  // shows that nothing was written.
  EXPECT_FALSE(settings->object("internalTilingNotified"));
}

// Stand-in settings tools on a PATH of their own: each answers what its manager would, and writes
// every call it gets to calls.log.
struct StandInTools {
  files::TemporaryDirectory dir;
  std::filesystem::path calls = dir.path() / "calls.log";
  // The script logs its own path and arguments before it answers, so a test can look for the
  // tool's name followed by the call. A failed write ends this helper but not the calling test.
  void tool(const std::string& name, const std::string& answer) {
    const auto path = dir.path() / name;
    ASSERT_TRUE(files::writeAtomically(path, "#!/bin/sh\necho \"$0 $*\" >>'" + calls.string() + "'\n" + answer + "\n"));
    ::chmod(path.c_str(), 0755);
  }
  // PATH holds the temporary directory alone, so a real settings tool on the machine cannot be
  // reached. The scripts must therefore keep to shell builtins such as echo and case.
  std::map<std::string, std::string> environment(const std::string& desktop) const {
    return {{"XDG_CURRENT_DESKTOP", desktop}, {"PATH", dir.path().string()}};
  }
  std::string log() const {
    // The log does not exist until a tool has been called, and that reads as empty text.
    auto read = files::readWholeFile(calls);
    return read ? read.value() : std::string();
  }
};

TEST(WindowManagerTilingPrefsTest, EachDesktopsToolIsAskedForItsOwnSetting) {
  StandInTools tools;
  tools.tool("gsettings", "echo true");
  tools.tool("xfconf-query", "echo false");
  // The sixth argument is the key being read. For ElectricBorderTiling the script prints an empty
  // line, which stands for an unset key, and for other keys it prints false.
  tools.tool("kreadconfig6", "case \"$6\" in ElectricBorderTiling) echo ;; *) echo false ;; esac");
  platform::PosixProcessRunner runner(SystemClock::shared());
  using Value = std::optional<std::optional<bool>>;

  // The desktop variable may be a list separated by colons, so GNOME has to be found inside it.
  // One Mutter setting answers for both the edge and the top key.
  WindowManagerTilingPrefs gnome(runner, tools.environment("ubuntu:GNOME"));
  // Reporting 15.1 lets the check run all its steps, including the top edge one that 15.0 would
  // skip.
  EXPECT_EQ(gnome.version(), (PlatformVersion{15, 1}));
  EXPECT_EQ(gnome.value(Check::kEdgeDrag), Value(true));
  EXPECT_EQ(gnome.value(Check::kTopEdgeDrag), Value(true));
  EXPECT_EQ(gnome.value(Check::kOptionAccelerator), Value()) << "no Option-key tiling to read";
  EXPECT_NE(tools.log().find("gsettings get org.gnome.mutter edge-tiling"), std::string::npos) << tools.log();

  WindowManagerTilingPrefs xfce(runner, tools.environment("XFCE"));
  EXPECT_EQ(xfce.value(Check::kEdgeDrag), Value(false));
  EXPECT_NE(tools.log().find("xfconf-query -c xfwm4 -p /general/tile_on_move"), std::string::npos);

  WindowManagerTilingPrefs kde(runner, tools.environment("KDE"));
  EXPECT_EQ(kde.value(Check::kEdgeDrag), Value(std::optional<bool>())) << "unset: KWin's default";
  EXPECT_EQ(kde.value(Check::kTopEdgeDrag), Value(false));

  // An unknown desktop has no version, and without one the check does nothing.
  WindowManagerTilingPrefs other(runner, tools.environment("LXQt"));
  EXPECT_EQ(other.version(), std::nullopt);
  WindowManagerTilingPrefs missingTool(runner, {{"XDG_CURRENT_DESKTOP", "KDE"}, {"PATH", "/nonexistent"}});
  EXPECT_EQ(missingTool.value(Check::kEdgeDrag), Value()) << "a tool that is not there reads as off";
}

TEST(WindowManagerTilingPrefsTest, MutterEdgeTilingWarnsAndIsSwitchedOffThroughItsTool) {
  StandInTools tools;
  tools.tool("gsettings", "echo true");
  platform::PosixProcessRunner runner(SystemClock::shared());
  WindowManagerTilingPrefs prefs(runner, tools.environment("GNOME"));
  auto settings = Settings::inMemory();
  Defaults defaults(*settings);
  NotificationCenter center;
  SnapAreaModel snapAreas(defaults);
  int asked = 0;
  std::vector<Check::Notice> notices;
  TilingConflictCheck check(prefs, defaults, center, snapAreas, {},
                            {[&] {
                               ++asked;
                               return Check::Choice::disableInPlatform;
                             },
                             [&](Check::Notice n) { notices.push_back(n); }});
  check.checkMacOSTilingConflict(false);
  EXPECT_EQ(asked, 1);
  // One notice is expected although the top edge is covered by the same setting, so the top step
  // must not add its own.
  EXPECT_EQ(notices, (std::vector<Check::Notice>{Check::Notice::platformTilingDisabled}));
  EXPECT_NE(tools.log().find("gsettings set org.gnome.mutter edge-tiling false"), std::string::npos) << tools.log();
  EXPECT_TRUE(defaults.internalTilingNotified.enabled());
}

}  // namespace
}  // namespace lw

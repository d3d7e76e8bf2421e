/*
 * Checks that a browser group keeps two views of its URLs in step: a flat list and an optional
 * split into windows. The table cases put a group into a given state, run one operation and
 * compare both views, so an operation that updates one view alone fails. The other tests pin the
 * defaults, the exact JSON text, the errors for bad input, and that equality and hash see the
 * split as well as the list. Throughout, std::nullopt means no split at all, which is a different
 * state from a split that holds no windows.
 */
#include "model/browser_group.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "json_checks.h"

namespace lw {
namespace {

using testing::readError;
using testing::written;

// Both views of a group's URLs at one moment. As a starting state it may hold what setWindowURLs
// never leaves behind, such as an empty window or a split without windows.
struct GroupState {
  URLList urls;
  std::optional<WindowURLLists> windowURLs;
};

// The random id does not disturb the cases, because they compare the two URL views and not whole
// groups.
BrowserGroup groupWith(const GroupState& s) { return BrowserGroup(Uuid::random(), s.urls, s.windowURLs); }

TEST(BrowserGroup, DefaultsOfANewGroup) {
  BrowserGroup a, b;
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.browserType, BrowserType::none);
  EXPECT_EQ(a.profileDirectory, "");
  EXPECT_TRUE(a.urls().empty());
  EXPECT_FALSE(a.windowURLs());
  EXPECT_EQ(a.windowArrangement, WindowArrangement::none);
  EXPECT_EQ(a.preferredMonitor, "Any Monitor");
  // Each optional converts to true when it holds a value, so one stray value among the three is
  // enough to fail.
  EXPECT_FALSE(a.preferredDesktop || a.savedWindowPosition || a.savedWindowSize);
  EXPECT_FALSE(a.desktopWasUserAssigned || a.monitorWasUserAssigned);
}

TEST(BrowserGroup, ChangingTheFlatListForgetsTheWindows) {
  BrowserGroup g;
  g.setWindowURLs({{"a", "b"}, {"c"}});
  g.setURLs({"a", "b", "c"});  // the same list
  // An equal list is no change, so the split survives.
  EXPECT_EQ(g.windowURLs(), (WindowURLLists{{"a", "b"}, {"c"}}));
  // Order counts: the same three URLs in another order are a different list, and the split is
  // dropped instead of being rearranged.
  g.setURLs({"a", "c", "b"});
  EXPECT_EQ(g.urls(), (URLList{"a", "c", "b"}));
  EXPECT_FALSE(g.windowURLs());
}

TEST(BrowserGroup, UrlOperations) {
  using Op = std::function<void(BrowserGroup&)>;
  // In a consistent state the flat list is the windows joined in order: {a, b} and {c} give a, b,
  // c.
  const GroupState twoWindows{{"a", "b", "c"}, WindowURLLists{{"a", "b"}, {"c"}}};
  struct Case {
    const char* name;
    GroupState before;
    Op op;
    GroupState after;
  } cases[] = {
      {"set two windows",
       {},
       [](BrowserGroup& g) {
         g.setWindowURLs({{"a", "b"}, {"c"}});
       },
       twoWindows},
      {"set drops empty windows",
       {},
       [](BrowserGroup& g) {
         // The empty second window disappears and one window remains.
         g.setWindowURLs({{"a"}, {}});
       },
       {{"a"}, WindowURLLists{{"a"}}}},
      {"set nothing",
       twoWindows,
       [](BrowserGroup& g) {
         // No URL is left in either window, so the split becomes absent, not an empty list, and
         // the old flat list is cleared too.
         g.setWindowURLs({{}, {}});
       },
       {{}, std::nullopt}},
      {"add to an empty group", {}, [](BrowserGroup& g) { g.addURL("u"); }, {{"u"}, std::nullopt}},
      {"add past the last window",
       twoWindows,
       [](BrowserGroup& g) { g.addURL("u", 5); },
       {{"a", "b", "c", "u"}, WindowURLLists{{"a", "b"}, {"c", "u"}}}},
      {"add to window -1",
       twoWindows,
       [](BrowserGroup& g) { g.addURL("u", -1); },
       {{"a", "b", "c", "u"}, WindowURLLists{{"a", "b"}, {"c", "u"}}}},
      {"add to the first window",
       twoWindows,
       [](BrowserGroup& g) { g.addURL("u", 0); },
       {{"a", "b", "u", "c"}, WindowURLLists{{"a", "b", "u"}, {"c"}}}},
      {"add without windows",
       {{"a", "b"}, std::nullopt},
       [](BrowserGroup& g) { g.addURL("u", 0); },
       {{"a", "b", "u"}, std::nullopt}},
      {"add keeps text as given",
       {},
       [](BrowserGroup& g) { g.addURL("  not a url "); },
       {{"  not a url "}, std::nullopt}},
      {"replace",
       twoWindows,
       [](BrowserGroup& g) { g.replaceURL(0, 1, "x"); },
       {{"a", "x", "c"}, WindowURLLists{{"a", "x"}, {"c"}}}},
      {"replace out of range", twoWindows, [](BrowserGroup& g) { g.replaceURL(1, 1, "x"); }, twoWindows},
      {"remove the only URL of the second window",
       twoWindows,
       [](BrowserGroup& g) { g.removeURL(1, 0); },
       {{"a", "b"}, WindowURLLists{{"a", "b"}}}},
      {"remove the last URL of one window",
       {{"a"}, WindowURLLists{{"a"}}},
       [](BrowserGroup& g) { g.removeURL(0, 0); },
       {{}, std::nullopt}},
      {"remove without windows",
       {{"a", "b"}, std::nullopt},
       [](BrowserGroup& g) { g.removeURL(0, 0); },
       {{"b"}, std::nullopt}},
      {"remove out of range", twoWindows, [](BrowserGroup& g) { g.removeURL(-1, 0); }, twoWindows},
      // The write-back tidies what was read from a file.
      {"read with an empty window",
       {{"a"}, WindowURLLists{{"a"}, {}}},
       [](BrowserGroup& g) { g.removeURL(5, 5); },
       {{"a"}, WindowURLLists{{"a"}}}},
      {"read with no windows",
       {{"a", "b"}, WindowURLLists{}},
       [](BrowserGroup& g) { g.replaceURL(9, 9, "x"); },
       {{"a", "b"}, WindowURLLists{{"a", "b"}}}},
      {"read with no windows and no URLs",
       {{}, WindowURLLists{}},
       [](BrowserGroup& g) { g.removeURL(0, 0); },
       {{}, std::nullopt}},
  };
  // Window indexes are treated differently by operation. addURL with 5 or -1 falls back to the
  // last window, while replaceURL and removeURL with a bad index change no URL. Adding "u" to
  // window 0 of {a, b}, {c} puts it at flat position 2, before c, and not at the end of the list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserGroup g = groupWith(c.before);
    c.op(g);
    EXPECT_EQ(g.urls(), c.after.urls);
    EXPECT_EQ(g.windowURLs(), c.after.windowURLs);
  }
}

TEST(BrowserGroup, JsonForm) {
  const std::string id = "0C6D3F4A-1B2C-4D5E-8F90-A1B2C3D4E5F6";
  // The text leaves out the arrangement, the monitor and both flags, and carries one unknown key.
  // Reading fills in defaults and ignores the extra key.
  auto g = json::decodeText<BrowserGroup>(
      R"({"id":")" + id +
      R"(","browserType":"Firefox","profileDirectory":"default-release","urls":["https://a.org"],"unknown":1})");
  EXPECT_EQ(g.windowArrangement, WindowArrangement::none);
  EXPECT_EQ(g.preferredMonitor, "Any Monitor");
  // The filled-in defaults are written out, absent optionals leave no key, and slashes are
  // escaped.
  EXPECT_EQ(
      written(g),
      R"({"id":")" + id +
          R"(","browserType":"Firefox","profileDirectory":"default-release","urls":["https:\/\/a.org"],"windowArrangement":"none","preferredMonitor":"Any Monitor","desktopWasUserAssigned":false,"monitorWasUserAssigned":false})");

  // The flat list is rebuilt from the windows, so "urls" below gains b.org without a call to
  // setURLs.
  g.setWindowURLs({{"https://a.org"}, {"https://b.org"}});
  g.preferredDesktop = 3;
  g.savedWindowPosition = Point{5, 6};
  g.savedWindowSize = Size{7, 8};
  g.monitorWasUserAssigned = true;
  EXPECT_EQ(
      written(g),
      R"({"id":")" + id +
          R"(","browserType":"Firefox","profileDirectory":"default-release","urls":["https:\/\/a.org","https:\/\/b.org"],"windowURLs":[["https:\/\/a.org"],["https:\/\/b.org"]],"windowArrangement":"none","preferredMonitor":"Any Monitor","preferredDesktop":3,"savedWindowPosition":[5.0,6.0],"savedWindowSize":[7.0,8.0],"desktopWasUserAssigned":false,"monitorWasUserAssigned":true})");
  EXPECT_EQ(testing::roundTrip(g), g);

  EXPECT_EQ(readError<BrowserGroup>(R"({"id":")" + id + R"(","browserType":"Firefox","profileDirectory":""})"),
            "x.urls: required key is missing");
  // Enum text is matched with its letter case: "Firefox" is read above, "firefox" is refused.
  EXPECT_EQ(
      readError<BrowserGroup>(R"({"id":")" + id + R"(","browserType":"firefox","profileDirectory":"","urls":[]})"),
      "x.browserType: unknown value");
}

TEST(BrowserGroup, EqualityAndHashCoverTheUrlLists) {
  BrowserGroup a(Uuid::random(), {"a"});
  BrowserGroup b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<BrowserGroup>{}(a), std::hash<BrowserGroup>{}(b));
  // The flat list is still {"a"}; only the presence of a split now tells b from a.
  b.setWindowURLs({{"a"}});
  EXPECT_NE(a, b);
  EXPECT_NE(std::hash<BrowserGroup>{}(a), std::hash<BrowserGroup>{}(b));
}

}  // namespace
}  // namespace lw

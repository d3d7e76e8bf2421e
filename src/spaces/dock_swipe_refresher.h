#pragma once
// The compositor nudge after Desktop switches. X11 window managers repaint after a desktop switch
// on their own and there is no compositor gesture to post, so the nudge only honours its opt-out
// and otherwise says that it is unavailable here. It never synthesises input.

#include <string>
#include <string_view>

namespace lw {

class Settings;

class DockSwipeRefresher {
 public:
  static constexpr std::string_view kDisableKey = "LW_DisableDockSwipeRefresh";

  // Returns the summary the launch writes into its log ("compositor nudge: " + summary).
  static std::string nudgeCompositor(bool perDisplay, const Settings& defaults);
};

}  // namespace lw

/*
 * Stands in for the card's window: it draws nothing, notes most calls as text and keeps the latest
 * values in public fields for tests to read or preset. Animations end at once by default, so their
 * completions run inside the call. With `holdCompletions` set they queue up instead, and a test
 * can look at the state in mid-animation before it lets them go.
 */
#pragma once
// A recording heads-up card surface: every call lands in `calls` as a short text, in order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hud/hud_surface.h"

namespace lw::testing {

class FakeHudSurface final : public HudSurface {
 public:
  void buildWindow() override {
    ++builds;
    record("buildWindow");
  }
  // The state is kept twice, as the latest and in the history. The height returned is the preset
  // `fittingHeight`, whatever the content is.
  double setContent(const HUDState& state, bool confirmingCancel) override {
    content = state;
    contents.push_back(state);
    showsCancelQuestion = confirmingCancel;
    record(confirmingCancel ? "setContent question" : "setContent");
    return fittingHeight;
  }
  // Leaves no text in `calls`; a test reads the latest `frame` instead.
  void setFrame(const Rect& f, bool) override { frame = f; }
  void orderFront() override {
    visible = true;
    record("orderFront");
  }
  void orderOut() override {
    visible = false;
    record("orderOut");
  }
  bool isVisible() const override { return visible; }
  std::optional<HudScreen> screen() const override { return screenValue; }
  void installKeyMonitor() override { record("installKeyMonitor"); }
  void removeKeyMonitor() override { record("removeKeyMonitor"); }
  void resetToRest() override { record("resetToRest"); }
  void animateIn() override { record("animateIn"); }
  void playTerminalBeat() override { record("playTerminalBeat"); }
  // Leaves `visible` alone: just `orderFront` and `orderOut` change it.
  void animateOut(std::function<void()> completion) override {
    record("animateOut");
    finish(std::move(completion));
  }

  std::vector<HUDState> contents;  // every state set, in order

  // The arguments of one `updateDim` call, with the times turned into plain numbers of seconds.
  struct Dim {
    std::optional<HUDState> state;
    bool animated;
    double duration;
    double delay;
  };
  void updateDim(const std::optional<HUDState>& state, bool animated, Seconds duration, Seconds delay) override {
    dims.push_back({state, animated, duration.count(), delay.count()});
    // Loading and total error dim the screen. Another state, or none, counts as "undim", even when
    // nothing was dimmed before.
    dimmed = state && (state->is<HUDState::Loading>() || state->is<HUDState::TotalError>());
    record(dimmed ? "dim" : "undim");
  }
  void fadeOutDims(std::function<void()> completion) override {
    dimmed = false;
    record("fadeOutDims");
    finish(std::move(completion));
  }
  void removeScreenChangeObserver() override { record("removeScreenChangeObserver"); }
  void flush() override {}

  // Runs the animation completions held while `holdCompletions` was set.
  void completeAnimations() {
    // The queue is emptied before the first completion runs, so one that starts a further
    // animation queues for the next call and does not disturb this loop.
    auto pending = std::move(held);
    held.clear();
    for (auto& c : pending) c();
  }
  // Matches the whole text: "setContent" does not count "setContent question".
  std::size_t count(const std::string& call) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

  std::vector<std::string> calls;
  std::vector<Dim> dims;
  std::optional<HUDState> content;
  bool showsCancelQuestion = false;
  bool visible = false;
  bool dimmed = false;
  Rect frame;
  int builds = 0;
  double fittingHeight = 120;
  // A test may clear this to act as if there were no screen.
  std::optional<HudScreen> screenValue = HudScreen{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}};
  bool holdCompletions = false;
  std::vector<std::function<void()>> held;

 private:
  void record(std::string call) { calls.push_back(std::move(call)); }
  void finish(std::function<void()> completion) {
    if (holdCompletions)
      held.push_back(std::move(completion));
    else
      completion();
  }
};

}  // namespace lw::testing

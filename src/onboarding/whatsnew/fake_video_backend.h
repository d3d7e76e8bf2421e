/*
 * Lets a test drive the player's side by hand: commands are appended to `calls` in order, and the
 * report methods send events through the handlers last given to setEvents(). No command raises an
 * event by itself, so a load stays pending until the test reports a status.
 */
#pragma once
// A video backend that plays nothing: it records what it was asked and reports what the test says.

#include <optional>
#include <string>
#include <vector>

#include "onboarding/whatsnew/video_backend.h"

namespace lw {

class FakeVideoBackend final : public VideoBackend {
 public:
  void setEvents(Events events) override { events_ = std::move(events); }
  // `loaded` keeps the latest source, while `calls` gains a "load" each time.
  void load(const VideoSource& source) override {
    loaded = source;
    calls.push_back("load");
  }
  void play() override { calls.push_back("play"); }
  void showFirstFrame() override { calls.push_back("showFirstFrame"); }
  void stop() override { calls.push_back("stop"); }

  bool listening() const { return static_cast<bool>(events_.mediaStatusChanged); }
  void reportStatus(MediaStatus status) {
    // With no handler set, the report is dropped.
    if (events_.mediaStatusChanged) events_.mediaStatusChanged(status);
  }
  void reportError() {
    if (events_.errorOccurred) events_.errorOccurred();
  }
  void reportPlaying() {
    if (events_.startedPlaying) events_.startedPlaying();
  }

  std::optional<VideoSource> loaded;
  std::vector<std::string> calls;

 private:
  Events events_;
};

}  // namespace lw

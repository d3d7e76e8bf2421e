/*
 * Finds a video's source and turns what the player reports into writes of the owning slide's
 * state. `start` registers receivers, loads, then plays or shows the first frame; reports reach
 * `setPlaybackState` directly or through `handleMediaStatus`, and the write itself is posted to
 * the main executor. Receivers and posted tasks hold only a weak reference to `alive_`, so once
 * `tearDown` resets it, whatever is still pending does nothing.
 */
#include "onboarding/whatsnew/playback_state_mapper.h"

#include <system_error>

#include "base/executor.h"

namespace lw {

namespace fs = std::filesystem;

const char* rawValue(PlaybackState state) {
  switch (state) {
    case PlaybackState::loading:
      return "loading";
    case PlaybackState::ready:
      return "ready";
    case PlaybackState::failed:
      return "failed";
  }
  return "loading";
}

// For version "2.1" and intro.mp4 the order is WhatsNew/2.1/intro.mp4, WhatsNew/intro.mp4,
// intro.mp4; the first regular file wins, so a version's own video overrides a shared one.
std::optional<fs::path> resourceVideoURL(const fs::path& resources, const std::string& appVersion,
                                         const std::string& name, const std::string& extension) {
  const std::string file = name + "." + extension;
  std::vector<fs::path> folders;
  if (!appVersion.empty()) folders.push_back(resources / "WhatsNew" / appVersion);
  folders.push_back(resources / "WhatsNew");
  folders.push_back(resources);
  for (const fs::path& folder : folders) {
    // With an error code the check returns false for an unreadable folder instead of throwing, and
    // the search goes on.
    std::error_code ec;
    const fs::path candidate = folder / file;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<VideoSource> videoSource(const VideoRequest& request, const fs::path& resources,
                                       const std::string& appVersion) {
  if (request.remoteURL) return VideoSource{VideoSource::Kind::remote, *request.remoteURL};
  if (!request.resourceName || !request.fileExtension) return std::nullopt;
  auto file = resourceVideoURL(resources, appVersion, *request.resourceName, *request.fileExtension);
  if (!file) return std::nullopt;
  return VideoSource{VideoSource::Kind::file, file->string()};
}

PlaybackStateMapper::PlaybackStateMapper(Executor& main, VideoBackend& backend, Binding state)
    : main_(main), backend_(backend), state_(std::move(state)) {}

PlaybackStateMapper::~PlaybackStateMapper() { tearDown(); }

void PlaybackStateMapper::start(const std::optional<VideoSource>& source, bool reduceMotion) {
  if (!source) {
    setPlaybackState(PlaybackState::failed);
    return;
  }
  std::weak_ptr<int> alive = alive_;
  // The receivers go in before `load`, so a status reported while loading is not missed.
  backend_.setEvents({[this, alive](VideoBackend::MediaStatus status) {
                        if (!alive.expired()) handleMediaStatus(status);
                      },
                      [this, alive] {
                        if (!alive.expired()) setPlaybackState(PlaybackState::failed);
                      },
                      [this, alive] {
                        if (!alive.expired()) setPlaybackState(PlaybackState::ready);
                      }});
  backend_.load(*source);
  if (reduceMotion) {
    backend_.showFirstFrame();
    return;
  }
  // Posted, with the token checked again when the task runs: a teardown in between leaves the
  // player unstarted.
  main_.post([this, alive] {
    if (!alive.expired()) backend_.play();
  });
}

void PlaybackStateMapper::handleMediaStatus(VideoBackend::MediaStatus status) {
  using S = VideoBackend::MediaStatus;
  switch (status) {
    case S::noMedia:
    case S::loading:
      // A failed source stays failed: players reset their status when asked to play it anyway.
      if (reported_ != PlaybackState::failed) setPlaybackState(PlaybackState::loading);
      return;
    case S::loaded:
    case S::buffering:
    case S::buffered:
      setPlaybackState(PlaybackState::ready);
      return;
    case S::invalid:
      setPlaybackState(PlaybackState::failed);
      return;
    case S::stalled:
    case S::endOfMedia:  // a loop's turn: the next one starts at once
      return;
  }
}

void PlaybackStateMapper::setPlaybackState(PlaybackState state) {
  if (!alive_) return;
  // Recorded ahead of the posted write, so a failure that has not landed yet already keeps
  // `handleMediaStatus` from going back to loading.
  reported_ = state;
  if (state_.get() == state) return;
  std::weak_ptr<int> alive = alive_;
  main_.post([this, alive, state] {
    if (!alive.expired()) state_.set(state);
  });
}

void PlaybackStateMapper::tearDown() {
  if (!alive_) return;
  // The token goes first, so reports set off by stopping the player are ignored. A second call
  // returns at the guard above, which lets the destructor follow an explicit teardown.
  alive_.reset();
  backend_.setEvents({});
  backend_.stop();
}

}  // namespace lw

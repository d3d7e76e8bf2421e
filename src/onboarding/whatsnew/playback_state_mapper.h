#pragma once
// A what's-new video's playback state and where its source lies. The mapper turns what the player
// reports into the state the owning slide shows: loading media is `loading`; loaded or buffered
// media, or frames advancing, is `ready`; invalid media or an error is `failed`; stalls change
// nothing, so the spinner never comes back once the video runs. Qt-free; main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "onboarding/whatsnew/video_backend.h"

namespace lw {

class Executor;

enum class PlaybackState { loading, ready, failed };
const char* rawValue(PlaybackState state);

// The video name.extension among the resources: in WhatsNew/<version>/ (skipped for an empty
// version), then in WhatsNew/, then at the top level; none when no such file exists.
std::optional<std::filesystem::path> resourceVideoURL(const std::filesystem::path& resources,
                                                      const std::string& appVersion, const std::string& name,
                                                      const std::string& extension);

// What a video view is asked to play.
struct VideoRequest {
  std::optional<std::string> resourceName;
  std::optional<std::string> fileExtension;
  std::optional<std::string> remoteURL;
};

// The remote address when there is one; else the resource file, which needs both name and extension.
std::optional<VideoSource> videoSource(const VideoRequest& request, const std::filesystem::path& resources,
                                       const std::string& appVersion);

class PlaybackStateMapper {
 public:
  // The owning slide's state: read now, written by posted tasks.
  struct Binding {
    std::function<PlaybackState()> get;
    std::function<void(PlaybackState)> set;
  };

  // The backend outlives the mapper.
  PlaybackStateMapper(Executor& main, VideoBackend& backend, Binding state);
  ~PlaybackStateMapper();
  PlaybackStateMapper(const PlaybackStateMapper&) = delete;
  PlaybackStateMapper& operator=(const PlaybackStateMapper&) = delete;

  // Plays the source muted and looping (under reduce motion: its first frame, paused); without a
  // source the state becomes `failed` and nothing is loaded.
  void start(const std::optional<VideoSource>& source, bool reduceMotion);
  // Posts the write when the state differs from the one held now; writes land in call order.
  void setPlaybackState(PlaybackState state);
  // Ends the reports, stops the player; later reports and writes not yet landed do nothing.
  void tearDown();

 private:
  void handleMediaStatus(VideoBackend::MediaStatus status);

  Executor& main_;
  VideoBackend& backend_;
  Binding state_;
  std::optional<PlaybackState> reported_;  // the last state asked for, landed or not
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

#pragma once
// What a what's-new video plays through: a muted player that repeats its source without end and
// reports its media status, errors and the start of playback. Qt-free; the Qt Multimedia backend
// and the tests' fake implement it. Reports arrive on the main thread.

#include <filesystem>
#include <functional>
#include <string>

namespace lw {

// Where a video comes from: a file among the application's resources or an address on the media host.
struct VideoSource {
  enum class Kind { file, remote };
  Kind kind = Kind::file;
  std::string location;  // a file path, or the https address

  friend bool operator==(const VideoSource&, const VideoSource&) = default;
};

class VideoBackend {
 public:
  // The player's media status, in the terms the desktop's players report it.
  enum class MediaStatus { noMedia, loading, loaded, stalled, buffering, buffered, endOfMedia, invalid };

  struct Events {
    std::function<void(MediaStatus)> mediaStatusChanged;
    std::function<void()> errorOccurred;
    std::function<void()> startedPlaying;  // frames are advancing
  };

  virtual ~VideoBackend() = default;
  // Replaces the receivers; empty ones end the reports.
  virtual void setEvents(Events events) = 0;
  // Muted, looping without end; nothing plays until `play` or `showFirstFrame`.
  virtual void load(const VideoSource& source) = 0;
  virtual void play() = 0;
  // Shows the first frame and stays paused there.
  virtual void showFirstFrame() = 0;
  // Stops and lets go of the source.
  virtual void stop() = 0;
};

}  // namespace lw

#pragma once
// One what's-new video: resolves its source, plays it muted and looping (its first frame, paused,
// under reduce motion) and writes its playback state to the slide that owns it. A new source
// needs a new view; destroying the view stops and releases the player.

#include <QWidget>
#include <memory>

#include "onboarding/whatsnew/playback_state_mapper.h"
#include "onboarding/whatsnew/whats_new_environment.h"

namespace lw {

class VideoPlayerView final : public QWidget {
  Q_OBJECT

 public:
  VideoPlayerView(const VideoRequest& request, const QString& accessibilityLabel, PlaybackStateMapper::Binding state,
                  const WhatsNewEnvironment& environment, QWidget* parent = nullptr);
  ~VideoPlayerView() override;

  // Whether a player was built: a view without a source has none.
  bool hasPlayer() const { return static_cast<bool>(backend_); }

 private:
  std::unique_ptr<VideoBackend> backend_;
  std::unique_ptr<PlaybackStateMapper> mapper_;
};

}  // namespace lw

#pragma once
// One feature of a what's-new entry: its media (a looping muted video, a picture or a large
// symbol) in a rounded 440 × 369 area beside its texts and links. Videos carry a status overlay:
// a spinner while loading, nothing once ready, "Video unavailable" with Retry when failed; Retry
// builds a new player from the start.

#include <QWidget>

#include "onboarding/whatsnew/playback_state_mapper.h"
#include "onboarding/whatsnew/whats_new_environment.h"
#include "ui/main/whats_new_catalogue.h"

class QLabel;
class QProgressBar;
class QStackedLayout;

namespace lw {

class FeatureSlide final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMediaWidth = 440;
  static constexpr int kMediaHeight = 369;

  FeatureSlide(WhatsNewFeature feature, int currentStep, int totalSteps, const WhatsNewEnvironment& environment,
               QWidget* parent = nullptr);

  PlaybackState playbackState() const { return playbackState_; }
  int playbackAttempt() const { return playbackAttempt_; }
  // The media view of the current attempt.
  QWidget* mediaView() const { return media_; }
  void retryPlayback();

 private:
  bool isVideo() const;
  QWidget* buildMediaArea();
  QWidget* buildTextColumn(int currentStep, int totalSteps);
  QWidget* buildStatusOverlay(QWidget* parent);
  void buildMediaView();
  void setPlaybackState(PlaybackState state);

  WhatsNewFeature feature_;
  const WhatsNewEnvironment& environment_;
  PlaybackState playbackState_ = PlaybackState::loading;
  int playbackAttempt_ = 0;
  QWidget* mediaArea_ = nullptr;
  QWidget* media_ = nullptr;
  QWidget* overlay_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QWidget* failure_ = nullptr;
};

}  // namespace lw

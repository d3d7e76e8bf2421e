/*
 * Puts a `QMediaPlayer` behind the `VideoBackend` interface. The constructor sets up the picture,
 * muted sound and looping once, so `load` only has to change the source. The signal handlers look
 * up `events_` when a signal fires, which lets `setEvents` swap or clear the receivers without
 * reconnecting. `reportedPlaying_` limits the start of playback to one report per load.
 */
#include "onboarding/whatsnew/qt_video_backend.h"

#include <QAudioOutput>
#include <QLayout>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>

namespace lw {

namespace {

VideoBackend::MediaStatus mediaStatus(QMediaPlayer::MediaStatus status) {
  using S = VideoBackend::MediaStatus;
  switch (status) {
    case QMediaPlayer::NoMedia:
      return S::noMedia;
    case QMediaPlayer::LoadingMedia:
      return S::loading;
    case QMediaPlayer::LoadedMedia:
      return S::loaded;
    case QMediaPlayer::StalledMedia:
      return S::stalled;
    case QMediaPlayer::BufferingMedia:
      return S::buffering;
    case QMediaPlayer::BufferedMedia:
      return S::buffered;
    case QMediaPlayer::EndOfMedia:
      return S::endOfMedia;
    case QMediaPlayer::InvalidMedia:
      return S::invalid;
  }
  // A value outside the enumerators counts as invalid, which the mapper shows as failed.
  return S::invalid;
}

class QtVideoBackend final : public VideoBackend {
 public:
  // The video widget is the host's child and may be deleted with it; the `QPointer` then turns
  // null, and the delete in the destructor does nothing.
  explicit QtVideoBackend(QWidget& host) : video_(new QVideoWidget(&host)) {
    video_->setObjectName("videoOutput");
    video_->setAspectRatioMode(Qt::KeepAspectRatio);
    if (host.layout()) host.layout()->addWidget(video_);
    audio_.setMuted(true);
    player_.setAudioOutput(&audio_);
    player_.setVideoOutput(video_.data());
    player_.setLoops(QMediaPlayer::Infinite);
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_, [this](QMediaPlayer::MediaStatus s) {
      if (events_.mediaStatusChanged) events_.mediaStatusChanged(mediaStatus(s));
    });
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_, [this](QMediaPlayer::Error error) {
      if (error != QMediaPlayer::NoError && events_.errorOccurred) events_.errorOccurred();
    });
    // "Playing" is what the player was asked; frames moving on is what the user sees.
    QObject::connect(&player_, &QMediaPlayer::positionChanged, &player_, [this](qint64 position) {
      // With positions 0, 40 and 80 while playing, only 40 is reported: 0 shows no advance, and by
      // 80 the flag is set. Later loops stay silent too.
      if (position <= 0 || reportedPlaying_ || player_.playbackState() != QMediaPlayer::PlayingState) return;
      reportedPlaying_ = true;
      if (events_.startedPlaying) events_.startedPlaying();
    });
  }

  ~QtVideoBackend() override {
    // The receivers are dropped first, so signals raised by stopping reach nobody. The output is
    // detached before its widget is deleted, so the player keeps no pointer to it.
    events_ = {};
    player_.stop();
    player_.setVideoOutput(nullptr);
    delete video_.data();
  }

  void setEvents(Events events) override { events_ = std::move(events); }

  void load(const VideoSource& source) override {
    reportedPlaying_ = false;
    const QString location = QString::fromStdString(source.location);
    // A path goes through `fromLocalFile`, so characters such as # or % stay part of the file name
    // instead of being parsed as URL syntax.
    player_.setSource(source.kind == VideoSource::Kind::file ? QUrl::fromLocalFile(location) : QUrl(location));
  }
  void play() override { player_.play(); }
  // Pausing never enters the playing state, so `startedPlaying` stays silent here and readiness
  // comes from the media status.
  void showFirstFrame() override { player_.pause(); }
  void stop() override {
    player_.stop();
    // An empty URL makes the player let go of the media, which stopping alone does not.
    player_.setSource(QUrl());
  }

 private:
  QPointer<QVideoWidget> video_;
  QAudioOutput audio_;
  QMediaPlayer player_;
  Events events_;
  bool reportedPlaying_ = false;
};

}  // namespace

std::unique_ptr<VideoBackend> makeQtVideoBackend(QWidget& host) { return std::make_unique<QtVideoBackend>(host); }

}  // namespace lw

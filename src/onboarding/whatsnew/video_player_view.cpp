/*
 * Resolves the requested source, builds a player for it and lets a `PlaybackStateMapper` run it.
 * When the source or the player factory is missing, the mapper gets a do-nothing backend and no
 * source, so the slide's state becomes failed by the usual route.
 */
#include "onboarding/whatsnew/video_player_view.h"

#include <QVBoxLayout>

namespace lw {

namespace {
// Stands in for a player where there is nothing to play.
class NoVideo final : public VideoBackend {
 public:
  void setEvents(Events) override {}
  void load(const VideoSource&) override {}
  void play() override {}
  void showFirstFrame() override {}
  void stop() override {}
};
}  // namespace

VideoPlayerView::VideoPlayerView(const VideoRequest& request, const QString& accessibilityLabel,
                                 PlaybackStateMapper::Binding state, const WhatsNewEnvironment& environment,
                                 QWidget* parent)
    : QWidget(parent) {
  setObjectName("videoPlayer");
  setAccessibleName(accessibilityLabel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const auto source = videoSource(request, environment.resources, environment.appVersion);
  if (source && environment.makeVideoBackend) backend_ = environment.makeVideoBackend(*this);
  static NoVideo none;
  mapper_ = std::make_unique<PlaybackStateMapper>(environment.main, backend_ ? *backend_ : none, std::move(state));
  mapper_->start(backend_ ? source : std::nullopt, environment.reduceMotion && environment.reduceMotion());
}

// The player stops before it goes.
VideoPlayerView::~VideoPlayerView() {
  // The mapper's destructor still calls the backend to clear its receivers and stop it, so it must
  // go first.
  mapper_.reset();
  backend_.reset();
}

}  // namespace lw

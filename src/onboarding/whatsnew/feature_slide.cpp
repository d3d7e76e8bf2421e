/*
 * Lays out one feature as a fixed-size media area beside a column of texts and links. The media is
 * a video player, a picture or a symbol, chosen by the variant in the feature. For videos, the
 * player reports through a binding into setPlaybackState(), which decides what the overlay above
 * it shows. Retry sets the state back to loading and replaces the player, while the overlay and
 * the texts stay. The environment is kept by reference and read again on Retry, so it must outlive
 * the slide.
 */
#include "onboarding/whatsnew/feature_slide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/string_table.h"
#include "onboarding/whatsnew/video_player_view.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The media's backdrop, rounded and outlined; what it holds is clipped to the same shape.
class MediaArea final : public QWidget {
 public:
  explicit MediaArea(QWidget* parent) : QWidget(parent) {
    setObjectName("mediaArea");
    // Must come before the mask: rect() has its final size once this has run, and the mask is
    // computed just this once.
    setFixedSize(FeatureSlide::kMediaWidth, FeatureSlide::kMediaHeight);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The mask also clips child widgets, which painting a rounded background would not do: without
    // it the square corners of a video or picture would show.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A 1px pen is centred on its path, so the path is moved in by half a pixel. The left edge
    // then covers 0 to 1 instead of being half cut off at -0.5 to 0.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, palette().color(QPalette::Base));
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.08);
    painter.setPen(QPen(line, 1));
    painter.drawPath(shape);
  }

 private:
  static constexpr double kRadius = 16;
};

QLabel* textLabel(const QString& text, const char* name, double pointScale, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  QFont font = label->font();
  // Scales the inherited size so that the texts follow the application's font: at 10 pt, a scale
  // of 1.4 gives 14 pt.
  font.setPointSizeF(font.pointSizeF() * pointScale);
  font.setWeight(weight);
  label->setFont(font);
  return label;
}

// Plain text that opens an address: no button chrome.
QPushButton* linkButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet("QPushButton { border: none; padding: 0; text-align: left; }");
  return button;
}

// A picture among the resources, by name.
QPixmap resourcePicture(const std::filesystem::path& resources, const std::string& name) {
  // Tries the WhatsNew folder before the resource root, and .png, .jpg, .svg within each. For
  // "panels" that starts with WhatsNew/panels.png and ends with panels.svg in the root; the first
  // regular file found wins. If there is none, the result is a null pixmap.
  for (const char* folder : {"WhatsNew", ""})
    for (const char* extension : {".png", ".jpg", ".svg"}) {
      const auto path = (std::string(folder).empty() ? resources : resources / folder) / (name + extension);
      // With an error code, a path that cannot be examined counts as not found instead of
      // throwing.
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) return QPixmap(qs(path.string()));
    }
  return {};
}

}  // namespace

FeatureSlide::FeatureSlide(WhatsNewFeature feature, int currentStep, int totalSteps,
                           const WhatsNewEnvironment& environment, QWidget* parent)
    : QWidget(parent), feature_(std::move(feature)), environment_(environment) {
  setObjectName("featureSlide");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(28, 18, 28, 18);
  row->setSpacing(28);
  row->addWidget(buildMediaArea(), 0, Qt::AlignVCenter);
  row->addWidget(buildTextColumn(currentStep, totalSteps), 1, Qt::AlignVCenter);
}

bool FeatureSlide::isVideo() const {
  return std::holds_alternative<WhatsNewFeature::Video>(feature_.media) ||
         std::holds_alternative<WhatsNewFeature::RemoteVideo>(feature_.media);
}

// The area is created first because the media view is parented to it, and the overlay last so that
// it lies on top. The overlay stays out of the layout and gets its geometry by hand, which is
// enough because the area never changes size.
QWidget* FeatureSlide::buildMediaArea() {
  mediaArea_ = new MediaArea(this);
  auto* stack = new QVBoxLayout(mediaArea_);
  stack->setContentsMargins(0, 0, 0, 0);
  buildMediaView();
  if (isVideo()) {
    overlay_ = buildStatusOverlay(mediaArea_);
    overlay_->setGeometry(mediaArea_->rect());
    overlay_->raise();
    // Applies the state to the new overlay. A state reported while the player was being built was
    // stored, but could not be shown yet.
    setPlaybackState(playbackState_);
  }
  return mediaArea_;
}

void FeatureSlide::buildMediaView() {
  // Does nothing on the first build. On a retry it removes the old player, from the layout too,
  // before its successor exists; until a branch below assigns media_, the pointer must not be
  // used.
  delete media_;
  const QString title = qs(feature_.title);
  const QString videoLabel =
      qs(formatString(environment_.strings.text("whatsnew.video.accessibility", "%@ demo video"), {feature_.title}));
  // The player reads and changes the state through this pair, so each change it makes also updates
  // the overlay.
  PlaybackStateMapper::Binding binding{[this] { return playbackState_; },
                                       [this](PlaybackState state) { setPlaybackState(state); }};
  if (const auto* video = std::get_if<WhatsNewFeature::Video>(&feature_.media)) {
    // A bundled video is given by name and extension, a remote one by its URL alone.
    media_ = new VideoPlayerView({video->name, "mp4", std::nullopt}, videoLabel, binding, environment_, mediaArea_);
  } else if (const auto* remote = std::get_if<WhatsNewFeature::RemoteVideo>(&feature_.media)) {
    media_ =
        new VideoPlayerView({std::nullopt, std::nullopt, remote->url}, videoLabel, binding, environment_, mediaArea_);
  } else if (const auto* image = std::get_if<WhatsNewFeature::Image>(&feature_.media)) {
    auto* picture = new QLabel(mediaArea_);
    picture->setObjectName("picture");
    picture->setAlignment(Qt::AlignCenter);
    picture->setAccessibleName(title);
    const QPixmap pixmap = resourcePicture(environment_.resources, image->name);
    // A missing picture leaves the label empty but keeps its accessible name. Otherwise it is
    // fitted whole into the area: 1000 × 500 becomes 440 × 220, since the width is the tighter
    // limit.
    if (!pixmap.isNull())
      picture->setPixmap(pixmap.scaled(kMediaWidth, kMediaHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    media_ = picture;
  } else {
    // Symbol is the one kind left at this point. A new media kind without its own branch would end
    // up here and make std::get throw.
    const auto& symbol = std::get<WhatsNewFeature::Symbol>(feature_.media);
    auto* label = new QLabel(mediaArea_);
    label->setObjectName("symbol");
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(tintedSymbol(symbol.systemName, 72, palette().color(QPalette::Highlight), devicePixelRatioF()));
    media_ = label;
  }
  mediaArea_->layout()->addWidget(media_);
  // On a retry the new player is the youngest child and would cover the overlay. On the first
  // build there is no overlay yet.
  if (overlay_) overlay_->raise();
}

// Creates the spinner and the failure notice together and leaves the choice between them to
// setPlaybackState().
QWidget* FeatureSlide::buildStatusOverlay(QWidget* parent) {
  const StringTable& strings = environment_.strings;
  auto* overlay = new QWidget(parent);
  overlay->setObjectName("statusOverlay");
  overlay->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* centre = new QVBoxLayout(overlay);
  centre->setAlignment(Qt::AlignCenter);

  spinner_ = new QProgressBar(overlay);
  spinner_->setObjectName("loadingIndicator");
  // An empty range turns the bar into a busy indicator with no percentage.
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setFixedSize(64, 6);
  spinner_->setAccessibleName(qs(strings.text("whatsnew.video.loading", "Loading video")));
  centre->addWidget(spinner_, 0, Qt::AlignCenter);

  failure_ = new QWidget(overlay);
  failure_->setObjectName("videoFailure");
  auto* column = new QVBoxLayout(failure_);
  column->setSpacing(10);
  column->setAlignment(Qt::AlignCenter);
  auto* icon = new QLabel(failure_);
  icon->setObjectName("failureSymbol");
  icon->setPixmap(
      tintedSymbol("exclamationmark.triangle", 28, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  auto* notice = textLabel(qs(strings.text("whatsnew.video.unavailable", "Video unavailable")), "failureText", 1.0,
                           QFont::Medium, failure_);
  notice->setAlignment(Qt::AlignCenter);
  column->addWidget(notice);
  auto* retry = new QPushButton(qs(strings.text("whatsnew.video.retry", "Retry")), failure_);
  retry->setObjectName("retry");
  // Retry deletes the media view while this click is still being handled. That works because the
  // button belongs to the overlay, which survives.
  connect(retry, &QPushButton::clicked, this, &FeatureSlide::retryPlayback);
  column->addWidget(retry, 0, Qt::AlignCenter);
  centre->addWidget(failure_, 0, Qt::AlignCenter);
  return overlay;
}

QWidget* FeatureSlide::buildTextColumn(int currentStep, int totalSteps) {
  const StringTable& strings = environment_.strings;
  auto* column = new QWidget(this);
  column->setObjectName("texts");
  column->setMaximumHeight(kMediaHeight);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(14);

  // The numbers are shown as passed in, so currentStep counts from 1: 2 and 5 give "FEATURE 2 OF
  // 5". Numbered placeholders let a translation swap their order.
  auto* progress = textLabel(qs(formatString(strings.text("whatsnew.feature.progress", "FEATURE %1$d OF %2$d"),
                                             {std::int64_t{currentStep}, std::int64_t{totalSteps}})),
                             "featureProgress", 0.85, QFont::DemiBold, column);
  QFont spaced = progress->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  progress->setFont(spaced);
  progress->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(progress);
  layout->addWidget(textLabel(qs(feature_.title), "featureTitle", 1.4, QFont::DemiBold, column));
  auto* description = textLabel(qs(feature_.description), "featureDescription", 1.0, QFont::Normal, column);
  description->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(description);

  // The click handlers below capture `open` by value, so each button holds its own copy of the
  // function. Replacing openURL in the environment later does not affect a slide already built.
  const auto& open = environment_.actions.openURL;
  if (feature_.link) {
    auto* link = linkButton(qs(feature_.link->label), "featureLink", column);
    QPalette palette = link->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link->setPalette(palette);
    QFont font = link->font();
    font.setWeight(QFont::Medium);
    link->setFont(font);
    connect(link, &QPushButton::clicked, this, [open, url = feature_.link->url] {
      if (open) open(url);
    });
    layout->addWidget(link, 0, Qt::AlignLeft);
  }
  if (environment_.releaseNotesURL) {
    auto* notes =
        linkButton(qs(strings.text("whatsnew.releaseNotes.link", "View full release notes")), "releaseNotes", column);
    QFont font = notes->font();
    font.setUnderline(true);
    notes->setFont(font);
    notes->setForegroundRole(QPalette::PlaceholderText);
    notes->setAccessibleDescription(
        qs(strings.text("whatsnew.releaseNotes.hint", "Opens the latest Larchwise release notes in your browser")));
    connect(notes, &QPushButton::clicked, this, [open, url = *environment_.releaseNotesURL] {
      if (open) open(url);
    });
    layout->addWidget(notes, 0, Qt::AlignLeft);
  }
  layout->addStretch(1);
  return column;
}

void FeatureSlide::setPlaybackState(PlaybackState state) {
  // Stored before the overlay check, so that a state arriving without an overlay is not lost.
  // Loading shows the spinner, failed shows the notice, and any other state hides both. Mouse
  // transparency covers child widgets too, so it must be off in the failed state or Retry could
  // not be clicked.
  playbackState_ = state;
  if (!overlay_) return;
  spinner_->setVisible(state == PlaybackState::loading);
  failure_->setVisible(state == PlaybackState::failed);
  // A ready video takes the clicks itself.
  overlay_->setAttribute(Qt::WA_TransparentForMouseEvents, state != PlaybackState::failed);
}

void FeatureSlide::retryPlayback() {
  // The state is reset before the new player is built. In the reverse order, a failure reported
  // during construction would be overwritten and the spinner would stay.
  setPlaybackState(PlaybackState::loading);
  // Counts retries, not players: it is 0 for the first one and 1 after the first Retry.
  ++playbackAttempt_;
  buildMediaView();
}

}  // namespace lw

#pragma once
// The desktop's video player: Qt Multimedia (GStreamer) drawing into a video widget that fills
// `host`, the whole picture letterboxed, sound off, repeating without end.

#include <memory>

#include "onboarding/whatsnew/video_backend.h"

class QWidget;

namespace lw {

std::unique_ptr<VideoBackend> makeQtVideoBackend(QWidget& host);

}  // namespace lw

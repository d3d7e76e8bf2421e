#pragma once
// What the what's-new sheet, its slides and its players are built with. Every reference outlives
// the sheet.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "onboarding/whatsnew/get_started_action.h"
#include "onboarding/whatsnew/video_backend.h"

class QWidget;

namespace lw {

class Executor;
class StringTable;

// Builds a player whose picture fills `host`.
using VideoBackendFactory = std::function<std::unique_ptr<VideoBackend>(QWidget& host)>;

struct WhatsNewEnvironment {
  Executor& main;
  const StringTable& strings;
  // The application's resources: WhatsNew/ videos, animations/.
  std::filesystem::path resources;
  std::string appVersion;
  // The "reduceMotion" setting, read whenever a slide is built.
  std::function<bool()> reduceMotion;
  VideoBackendFactory makeVideoBackend;
  GetStartedActions actions;
  // The product site's release-notes page; none hides its link.
  std::optional<std::string> releaseNotesURL;
};

}  // namespace lw

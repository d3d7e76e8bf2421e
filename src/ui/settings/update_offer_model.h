#pragma once
// What the offer of a found update says and does, free of Qt: the version found, the running one,
// the release date and notes, opening the download page, and putting it off. The offer reports that
// it closed exactly once, however it went.

#include <functional>
#include <optional>
#include <string>

#include "platform/updates/update_backend.h"

namespace lw {

class UpdateOfferModel {
 public:
  struct Dependencies {
    AppcastItem item;
    std::string runningVersion;
    std::function<void(const std::string&)> openURL;  // by argument vector, through the URL opener
    std::function<void()> closed;
  };

  explicit UpdateOfferModel(Dependencies deps) : deps_(std::move(deps)) {}

  std::string title() const { return "Larchwise " + deps_.item.displayVersionString + " is available"; }
  std::string runningVersionText() const { return "You are running version " + deps_.runningVersion + "."; }
  std::optional<Date> releaseDate() const { return deps_.item.date; }
  std::string notes() const { return deps_.item.releaseNotes.value_or(""); }
  const std::optional<std::string>& downloadPage() const { return deps_.item.downloadPage; }

  // Both end the offer; the window closes after either.
  void openDownloadPage();
  void later() { close(); }
  // The window went away by other means (its close button, the application quitting).
  void windowClosed() { close(); }
  bool isClosed() const { return closed_; }

 private:
  void close();

  Dependencies deps_;
  bool closed_ = false;
};

}  // namespace lw

#pragma once
// UrlOpener through xdg-open, started detached, and xdg-mime for the scheme and file handlers. Where no desktop
// environment is detected xdg-open runs the handler in the foreground, so it is never killed: after the wait its result
// is "pending".

#include <optional>
#include <string>

#include "base/clock.h"
#include "platform/apps/url_opener.h"

namespace lw::platform {

class ProcessRunner;

class XdgUrlOpener final : public UrlOpener {
 public:
  XdgUrlOpener(ProcessRunner& runner, Clock& clock, Seconds wait = Seconds(10.0))
      : runner_(runner), clock_(clock), wait_(wait) {}
  Result open(const std::string& url) override;
  bool hasHandler(const std::string& scheme) override;
  std::optional<std::string> defaultApplicationId(const std::string& mimeType) override;

 private:
  std::optional<std::string> queryDefault(const std::string& mimeType);

  ProcessRunner& runner_;
  Clock& clock_;
  Seconds wait_;
};

}  // namespace lw::platform

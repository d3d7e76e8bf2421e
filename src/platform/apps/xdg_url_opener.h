#pragma once
// UrlOpener through xdg-open, started detached, and xdg-mime for the scheme handlers. Where no desktop environment is
// detected xdg-open runs the handler in the foreground, so it is never killed: after the wait its result is "pending".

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

 private:
  ProcessRunner& runner_;
  Clock& clock_;
  Seconds wait_;
};

}  // namespace lw::platform

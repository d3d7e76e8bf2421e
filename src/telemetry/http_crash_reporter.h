#pragma once
// The crash and error reporting client: messages and crash files found at start are posted as JSON
// to the DSN's endpoint from a worker thread; the signal handler writes crash files meanwhile.
// A DSN is "https://<public key>@host/path"; the key travels in "X-Larchwise-Crash-Key".

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/crash/crash_capture.h"
#include "telemetry/bounded_sender.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

struct CrashDsn {
  std::string endpoint;
  std::string publicKey;
};
// None for a DSN that is not a URL the HTTP client may reach.
std::optional<CrashDsn> parseCrashDsn(const std::string& dsn);
// Where the crash handler writes: <stateHome>/larchwise/crashes.
std::filesystem::path crashReportsDirectory(const std::filesystem::path& stateHome);

class HttpCrashReporter final : public CrashReporter {
 public:
  struct Options {
    std::filesystem::path crashesDirectory;
    std::string release;  // the application version
    std::size_t queueCapacity = 64;
    std::chrono::milliseconds timeout{15000};
  };

  // `capture` may be null (no crash handler on this platform).
  HttpCrashReporter(Clock& clock, platform::CrashCapture* capture, Options options);
  ~HttpCrashReporter() override;

  bool start(const CrashReporterOptions& options) override;
  void stop() override;
  void configureScope(const CrashScopeEditor& edit) override;
  void captureMessage(const std::string& message, const CrashScopeEditor& edit) override;
  void setUser(const CrashUser& user) override;
  void addBreadcrumb(const CrashBreadcrumb& breadcrumb) override;

  void drain() { sender_.drain(); }

 private:
  struct Scope final : CrashScope {
    void setTag(const std::string& key, const std::string& value) override { tags[key] = value; }
    void removeTag(const std::string& key) override { tags.erase(key); }
    void setContext(const std::string& name, const CrashContext& context) override { contexts[name] = context; }
    std::map<std::string, std::string> tags;
    std::map<std::string, CrashContext> contexts;
  };

  void sendPendingCrashFiles();
  void send(CrashEvent event, const std::function<void(bool)>& completion = {});
  std::string body(const CrashEvent& event) const;

  Clock& clock_;
  platform::CrashCapture* capture_;
  Options options_;
  mutable std::mutex mutex_;
  bool running_ = false;
  CrashReporterOptions reporterOptions_;
  CrashDsn dsn_;
  Scope scope_;
  CrashUser user_;
  std::deque<CrashBreadcrumb> breadcrumbs_;
  BoundedSender sender_;
};

}  // namespace lw

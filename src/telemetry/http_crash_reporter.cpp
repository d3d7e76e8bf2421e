/*
 * Sends crash reports and messages as JSON through a BoundedSender and installs the platform's
 * crash handler. start stores the options, sends the crash files earlier runs left and then
 * installs the handler; stop removes it and deletes the files. Messages and crash files both go
 * through send, which cuts unlisted keys, asks the before-send hook and builds the body. mutex_
 * guards the scope, user, breadcrumbs, options and running_.
 */
#include "telemetry/http_crash_reporter.h"

#include <cstdio>
#include <system_error>

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "base/uuid.h"

namespace lw {
namespace {

constexpr std::size_t kMaxBreadcrumbs = 100;

// Text keeps all 64 bits, where many JSON readers round numbers above 2^53.
std::string hexAddress(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

json::Json contextJson(const CrashContext& context) {
  json::Json out = json::Json::object();
  for (const auto& [key, value] : context) std::visit([&out, &name = key](const auto& v) { out[name] = v; }, value);
  return out;
}

// Leaves out every tag and context key outside the fixed list, and says which.
void keepListedCrashKeys(CrashEvent& event) {
  std::vector<std::string> left;
  std::erase_if(event.tags, [&left](const auto& tag) {
    if (crash_scope::isListedTag(tag.first)) return false;
    left.push_back("tag " + tag.first);
    return true;
  });
  for (auto& [name, context] : event.contexts)
    std::erase_if(context, [&left, &contextName = name](const auto& entry) {
      if (crash_scope::isListedContextKey(contextName, entry.first)) return false;
      left.push_back(contextName + "." + entry.first);
      return true;
    });
  // A context whose name is not listed has lost all its keys by now, so it goes as a whole.
  std::erase_if(event.contexts, [](const auto& context) { return context.second.empty(); });
  if (!left.empty()) log::event("⚠️", "CRASH", "left out of the report, not on the list: " + joined(left, ", "));
}

}  // namespace

// Splits the DSN into key and endpoint: with key@host/5 after the scheme, publicKey is "key" and
// the endpoint is the scheme followed by host/5. With no @ the key stays empty; with no path the
// endpoint ends in a slash.
std::optional<CrashDsn> parseCrashDsn(const std::string& dsn) {
  const auto schemeEnd = dsn.find("://");
  if (schemeEnd == std::string::npos) return std::nullopt;
  const auto authorityStart = schemeEnd + 3;
  const auto pathStart = dsn.find('/', authorityStart);
  const std::string authority = dsn.substr(authorityStart, pathStart - authorityStart);
  CrashDsn out;
  std::string host = authority;
  if (auto at = authority.rfind('@'); at != std::string::npos) {
    out.publicKey = authority.substr(0, at);
    host = authority.substr(at + 1);
  }
  out.endpoint = dsn.substr(0, authorityStart) + host + (pathStart == std::string::npos ? "/" : dsn.substr(pathStart));
  if (host.empty() || !http::isAllowedUrl(out.endpoint)) return std::nullopt;
  return out;
}

std::filesystem::path crashReportsDirectory(const std::filesystem::path& stateHome) {
  return stateHome / "larchwise" / "crashes";
}

HttpCrashReporter::HttpCrashReporter(Clock& clock, platform::CrashCapture* capture, Options options)
    : clock_(clock),
      capture_(capture),
      options_(std::move(options)),
      sender_("app.larchwise.crash-reports", "CRASH", clock, options_.queueCapacity) {}

HttpCrashReporter::~HttpCrashReporter() {
  if (capture_) capture_->uninstall();
}

bool HttpCrashReporter::start(const CrashReporterOptions& options) {
  auto dsn = parseCrashDsn(options.dsn);
  if (!dsn) {
    log::event("⚠️", "CRASH", "crash-report address refused: only https, or http to 127.0.0.1");
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (running_) return capture_ && capture_->isInstalled();
    reporterOptions_ = options;
    dsn_ = *dsn;
    // Must be set before the pending files are sent, since send drops everything while it is
    // false. The lock ends here because send takes it again.
    running_ = true;
  }
  log::event("ℹ️", "CRASH", "performance traces and sessions are not recorded by this client");
  sendPendingCrashFiles();
  if (!capture_) {
    log::event("⚠️", "CRASH", "no crash handler on this platform");
    // False speaks only of the handler: running_ stays true, so captureMessage still sends.
    return false;
  }
  const bool installed = capture_->install(options_.crashesDirectory);
  std::lock_guard lock(mutex_);
  capture_->setTags(scope_.tags);
  return installed;
}

void HttpCrashReporter::stop() {
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  if (capture_) capture_->uninstall();
  sender_.cancelAll();
  // Waits for the aborted post and its completion, so the worker is done with the files before
  // they are deleted below.
  sender_.drain();
  for (const auto& file : platform::pendingCrashFiles(options_.crashesDirectory)) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
}

void HttpCrashReporter::sendPendingCrashFiles() {
  for (const auto& file : platform::pendingCrashFiles(options_.crashesDirectory)) {
    auto text = files::readWholeFile(file, std::size_t{1} << 20);
    auto report = text ? platform::parseCrashFile(text.value()) : std::nullopt;
    std::error_code ec;
    if (!report) {
      // A file that cannot be read or parsed would likely fail again at the next start, so it is
      // deleted.
      std::filesystem::remove(file, ec);
      continue;
    }
    CrashEvent event;
    event.level = "fatal";
    event.message = "crash: " + report->signalName;
    event.tags = report->tags;
    CrashContext crash = {{"signal", std::int64_t{report->signal}},
                          {"signal_name", report->signalName},
                          {"code", std::int64_t{report->code}},
                          {"address", hexAddress(report->address)},
                          {"time", report->unixTime}};
    std::string frames;
    // Addresses 26 and 43 give "0x1a,0x2b".
    for (auto frame : report->frames) frames += (frames.empty() ? "" : ",") + hexAddress(frame);
    crash["frames"] = frames;
    event.contexts["crash"] = std::move(crash);
    // The file goes once the service has it, or when the hook drops the report; a failed post
    // keeps it for the next start.
    send(std::move(event), [file](bool delivered) {
      std::error_code removeError;
      if (delivered) std::filesystem::remove(file, removeError);
    });
  }
}

void HttpCrashReporter::configureScope(const CrashScopeEditor& edit) {
  std::lock_guard lock(mutex_);
  if (edit) edit(scope_);
  // The handler gets the new tags at once, so a later crash can be reported with them; contexts
  // are not passed on.
  if (capture_) capture_->setTags(scope_.tags);
}

void HttpCrashReporter::captureMessage(const std::string& message, const CrashScopeEditor& edit) {
  CrashEvent event;
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    // The edit changes a copy, so its tags and contexts go with this message only.
    Scope scope = scope_;
    if (edit) edit(scope);
    event.message = message;
    event.tags = std::move(scope.tags);
    event.contexts = std::move(scope.contexts);
  }
  send(std::move(event));
}

void HttpCrashReporter::setUser(const CrashUser& user) {
  std::lock_guard lock(mutex_);
  user_ = user;
}

void HttpCrashReporter::addBreadcrumb(const CrashBreadcrumb& breadcrumb) {
  std::lock_guard lock(mutex_);
  std::optional<CrashBreadcrumb> kept = breadcrumb;
  if (reporterOptions_.beforeBreadcrumb) kept = reporterOptions_.beforeBreadcrumb(breadcrumb);
  if (!kept) return;
  breadcrumbs_.push_back(std::move(*kept));
  // The 101st crumb pushes out the oldest. Sending does not empty the list, so later reports
  // repeat it.
  if (breadcrumbs_.size() > kMaxBreadcrumbs) breadcrumbs_.pop_front();
}

// The completion is not called when the reporter is stopped or the queue is full, so a crash file
// then stays in place.
void HttpCrashReporter::send(CrashEvent event, const std::function<void(bool)>& completion) {
  http::Request request;
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    keepListedCrashKeys(event);
    if (reporterOptions_.beforeSend) {
      auto kept = reporterOptions_.beforeSend(std::move(event));
      if (!kept) {
        // Runs on the caller's thread with mutex_ held, so a completion must not call the
        // reporter.
        if (completion) completion(true);  // dropped on purpose: nothing left to send
        return;
      }
      event = std::move(*kept);
    }
    request.url = dsn_.endpoint;
    request.headers = {"Content-Type: application/json", "X-Larchwise-Crash-Key: " + dsn_.publicKey};
    request.body = body(event);
    request.timeout = options_.timeout;
  }
  sender_.enqueue(std::move(request), completion);
}

// Reads the user, breadcrumbs and options, so the caller must hold mutex_. The id and timestamp
// are made at sending time: a crash file sent again gets new ones, and the time of the crash is in
// the crash context.
std::string HttpCrashReporter::body(const CrashEvent& event) const {
  json::Json out = json::Json::object();
  out["event_id"] = Uuid::random().lowerStr();
  out["timestamp"] = clock_.now().iso8601();
  out["level"] = event.level;
  out["message"] = event.message;
  out["environment"] = reporterOptions_.environment;
  out["release"] = options_.release;
  out["tags"] = event.tags;
  json::Json contexts = json::Json::object();
  for (const auto& [name, context] : event.contexts) contexts[name] = contextJson(context);
  out["contexts"] = std::move(contexts);
  json::Json user = json::Json::object();
  user["id"] = user_.id;
  user["data"] = user_.data;
  out["user"] = std::move(user);
  json::Json crumbs = json::Json::array();
  for (const auto& b : breadcrumbs_)
    crumbs.push_back({{"category", b.category}, {"message", b.message}, {"level", b.level}});
  out["breadcrumbs"] = std::move(crumbs);
  return json::dumpCompact(out);
}

}  // namespace lw

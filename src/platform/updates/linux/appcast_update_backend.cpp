/*
 * Checks a signed feed for a newer version, on a timer or on request. startCheck() records the
 * check and posts fetch() to the serial queue; its Outcome goes back to the main executor, where
 * deliver() tells the delegate and, for checks a user asked for, the user interface. The state
 * members are touched only on the main side, while fetch() reads just the dependencies and the
 * cancel flag. Generation counters make outdated timers and offer callbacks do nothing, and
 * callbacks posted to the main executor test a weak pointer to alive_ before touching the object.
 */
#include "platform/updates/linux/appcast_update_backend.h"

#include <algorithm>

#include "base/clock.h"
#include "base/executor.h"
#include "base/http.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/updates/appcast_feed.h"

namespace lw {

namespace {
constexpr const char* kTag = "UPDATES";
constexpr const char* kUnreachable = "the feed could not be reached";
constexpr const char* kBadSignature = "the feed's signature is not valid";
constexpr const char* kInvalid = "the feed is not valid";
}  // namespace

struct AppcastUpdateBackend::Outcome {
  ErrorCode failure = noUpdate;  // noUpdate: the feed was read
  std::vector<AppcastItem> items;
};

AppcastUpdateBackend::AppcastUpdateBackend(Dependencies deps)
    : deps_(std::move(deps)), queue_(kQueueLabel, deps_.clock) {}

// Set before the members are destroyed, so the fetch that queue_ waits for can end early instead
// of running to its timeout.
AppcastUpdateBackend::~AppcastUpdateBackend() { cancel_ = true; }

void AppcastUpdateBackend::start(UpdateBackendDelegate& delegate) {
  delegate_ = &delegate;
  // The stored date carries the interval across restarts; without it each launch would check at
  // once.
  lastCheck_ = deps_.settings.date(kLastUpdateCheckDateKey);
}

void AppcastUpdateBackend::setAutomaticallyChecksForUpdates(bool on) {
  automatic_ = on;
  // Raised when switching off too, so a timer already posted finds an old generation. Switching
  // off and on again therefore leaves one live timer, not two.
  ++scheduleGeneration_;
  if (on) scheduleNextCheck();
}

// Waits for whatever is left of the interval: a last check 20 hours ago gives 86400 - 72000 =
// 14400 seconds. An overdue check, or none on record, gives a delay of 0.
void AppcastUpdateBackend::scheduleNextCheck() {
  const Date now = deps_.clock.now();
  const Date due = lastCheck_ ? lastCheck_->adding(kCheckInterval) : now;
  const double delay = std::max(0.0, due.secondsSince(now));
  deps_.main.postAfter(Seconds(delay), [this, alive = std::weak_ptr<int>(alive_), generation = scheduleGeneration_] {
    if (alive.expired() || generation != scheduleGeneration_ || !automatic_) return;
    startCheck(false);
  });
}

void AppcastUpdateBackend::startCheck(bool userInitiated) {
  if (inFlight_) {
    // One fetch at a time; the user still hears how the running one ends.
    userAskedDuringCheck_ = userAskedDuringCheck_ || userInitiated;
    return;
  }
  inFlight_ = true;
  userAskedDuringCheck_ = userInitiated;
  // Recorded when the check starts, not when it succeeds, so a failing feed is also retried on
  // schedule only after a full interval.
  lastCheck_ = deps_.clock.now();
  deps_.settings.setDate(kLastUpdateCheckDateKey, *lastCheck_);
  // Voids the pending timer, since this check takes its place and the next one is due an interval
  // from now.
  ++scheduleGeneration_;
  if (automatic_) scheduleNextCheck();
  queue_.post([this, alive = std::weak_ptr<int>(alive_)] {
    auto outcome = std::make_shared<Outcome>(fetch());
    deps_.main.post([this, alive, outcome] {
      if (alive.expired()) return;
      // The flag is read at delivery rather than captured at the start, so a user request made
      // during the fetch counts. It is passed by value because deliver() clears the member.
      deliver(std::move(*outcome), userAskedDuringCheck_);
    });
  });
}

AppcastUpdateBackend::Outcome AppcastUpdateBackend::fetch() const {
  const auto started = deps_.clock.monotonicNow();
  const auto get = [&](const std::string& url, std::size_t maxBytes) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(deps_.clock.monotonicNow() - started);
    http::Request request{url, "GET"};
    request.connectTimeout = deps_.limits.connect;
    // Both requests draw on one budget: if the feed took 12 of the default 30 seconds, the
    // signature gets 18. The 1 ms floor keeps a spent budget from becoming a zero or negative
    // timeout.
    request.timeout = std::max(std::chrono::milliseconds(1), deps_.limits.total - spent);
    request.maxBytes = maxBytes;
    request.maxRedirects = 5;
    request.cancel = &cancel_;
    return http::perform(request);
  };
  const auto fail = [](ErrorCode code, const std::string& why) {
    log::event("\u274C", kTag, why);
    return Outcome{code, {}};
  };

  log::event("\U0001F310", kTag, "Fetching the update feed " + deps_.feedURL);
  auto feed = get(deps_.feedURL, appcast::kMaxFeedBytes);
  if (!feed) return fail(unreachable, "Update feed not fetched: " + feed.error().message);
  if (feed.value().status != 200)
    return fail(unreachable, "Update feed not fetched: HTTP " + std::to_string(feed.value().status));
  auto signature = get(deps_.feedURL + ".sig", appcast::kMaxSignatureBytes);
  if (!signature) return fail(unreachable, "Update feed signature not fetched: " + signature.error().message);
  // An answer other than 200 counts as a bad signature, not as unreachable: the server replied but
  // offered no signature.
  if (signature.value().status != 200)
    return fail(badSignature, "Update feed has no signature: HTTP " + std::to_string(signature.value().status));
  // Nothing of an unsigned feed is read, not even its XML.
  if (!appcast::verifySignature(feed.value().body, signature.value().body, deps_.rawPublicKey))
    return fail(badSignature, "Update feed signature does not verify");
  auto items = appcast::parseFeed(feed.value().body);
  if (!items) return fail(invalidFeed, "Update feed not read: " + items.error().message);
  return Outcome{noUpdate, std::move(items.value())};
}

void AppcastUpdateBackend::deliver(Outcome outcome, bool userInitiated) {
  // Cleared before the delegate is called, so a check started from one of its callbacks is not
  // swallowed as already running.
  inFlight_ = false;
  userAskedDuringCheck_ = false;
  if (!delegate_) return;
  if (outcome.failure != noUpdate) {
    const char* reason = outcome.failure == unreachable    ? kUnreachable
                         : outcome.failure == badSignature ? kBadSignature
                                                           : kInvalid;
    delegate_->didAbort({reason, kErrorDomain, outcome.failure});
    if (userInitiated && deps_.ui) deps_.ui->showCheckFailed(reason);
    return;
  }
  delegate_->didFinishLoadingAppcast(outcome.items);
  delegate_->evaluatingBestValidUpdate(outcome.items);
  const auto best = appcast::chooseUpdate(outcome.items, deps_.runningVersion);
  if (!best) {
    // Finding nothing newer is passed on as an error with code noUpdate, though the user sees it
    // as being up to date.
    delegate_->didNotFindUpdate(
        {"No version newer than " + deps_.runningVersion + " is available.", kErrorDomain, noUpdate});
    if (userInitiated && deps_.ui) deps_.ui->showUpToDate();
    return;
  }
  offerOpen_ = true;
  const auto generation = ++offerGeneration_;
  delegate_->didFindValidUpdate(*best);
  if (!deps_.ui) return;
  // A later offer replaces this one: closing the old window then says nothing.
  deps_.ui->showUpdateFound(*best, [this, alive = std::weak_ptr<int>(alive_), generation] {
    if (alive.expired() || generation != offerGeneration_) return;
    offerOpen_ = false;
    if (delegate_) delegate_->didCloseOffer();
  });
}

std::unique_ptr<UpdateBackend> makeUpdateBackend(const UpdateFeedSettings& feed, Settings& settings, Clock& clock,
                                                 Executor& main, std::string runningVersion, UpdateUserDriver* ui) {
  // With either setting empty, updates count as not configured and nothing is logged. Values that
  // are present but unusable get a log line below, which names the key first when both are wrong.
  if (feed.feedURL.empty() || feed.publicKeyBase64.empty()) return std::make_unique<UnconfiguredUpdateBackend>();
  auto key = appcast::decodePublicKey(feed.publicKeyBase64);
  if (!http::isAllowedUrl(feed.feedURL) || !key) {
    log::event("\u26A0\uFE0F", kTag,
               !key ? "The update feed's public key is not the base64 of a 32-byte Ed25519 key: update checks are off"
                    : "The update feed is not an https address: update checks are off");
    return std::make_unique<UnconfiguredUpdateBackend>();
  }
  return std::make_unique<AppcastUpdateBackend>(AppcastUpdateBackend::Dependencies{
      settings, clock, main, feed.feedURL, std::move(*key), std::move(runningVersion), ui});
}

}  // namespace lw

/*
 * Tells the crash reporter who this install is, but only once consent is stored as true.
 * configure() either calls setUser() at once or leaves an observer on the consent key that calls
 * it later. The id, profile count and install age are read when setUser() runs, so a late opt-in
 * reports the values of that moment.
 */
#include "app/startup_sequence.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/uuid.h"
#include "telemetry/install_age.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

namespace {
constexpr const char* kOptedInKey = "analytics_opted_in";
}

std::string crashReportInstanceID(Settings& settings) {
  if (auto stored = settings.string(kCrashReportInstanceIDKey); stored && !stored->empty()) return *stored;
  auto id = Uuid::random().str();
  settings.setString(kCrashReportInstanceIDKey, id);
  return id;
}

CrashReportUserContext::CrashReportUserContext(Settings& settings, Clock& clock, CrashReporter& reporter,
                                               std::function<std::size_t()> profileCount)
    : settings_(settings), clock_(clock), reporter_(reporter), profileCount_(std::move(profileCount)) {}

void CrashReportUserContext::configure() {
  (void)firstLaunchDate(settings_, clock_.now());
  if (settings_.boolValue(kOptedInKey)) {
    setUser();
    return;
  }
  // The subscription lives on after the first opt-in; userSet_ keeps later writes of the key from
  // setting the user again.
  consent_ = settings_.observe(kOptedInKey, [this](const std::string&) {
    if (!userSet_ && settings_.boolValue(kOptedInKey)) setUser();
  });
}

void CrashReportUserContext::setUser() {
  userSet_ = true;
  const std::string id = crashReportInstanceID(settings_);
  // An unset callable counts as 0 profiles.
  const auto count = static_cast<std::int64_t>(profileCount_ ? profileCount_() : 0);
  const Date now = clock_.now();
  const std::int64_t days = wholeDaysSince(firstLaunchDate(settings_, now), now);
  reporter_.setUser(CrashUser{id, {{"profile_count", count}, {"days_since_install", days}}});
  log::line("\U0001F4CA Crash report user context: id=" + id + " profiles=" + std::to_string(count) +
            " days_since_install=" + std::to_string(days));
}

void applyDockIconPreference(Settings& settings) {
  // contains() decides, not the value, so a stored false survives.
  if (!settings.contains("showDockIcon")) settings.setBool("showDockIcon", true);
}

}  // namespace lw

/*
 * Takes links of the application's own scheme and carries out the route named by their host part.
 * handleIncomingURL() picks the handler, which checks the ids against the store, logs the outcome
 * and in most cases reports it through trackLauncherInvocation(). Activation happens within the
 * call, while opening a quick link, editing and exporting are posted to the main executor. The
 * posted tasks hold this router, so it has to outlive them.
 */
#include "app/url_router.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/app_seams.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/uuid.h"
#include "integrations/deeplink_launcher.h"
#include "model/browser_profile.h"
#include "store/profile_manager.h"
#include "store/store_services.h"

namespace lw {

namespace {

// Percent-decodes; a broken escape, and an escaped control character (which would split a log
// line), stay as written.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the '%'. In "a%4" it sits at index 1, 1 + 2 < 3 fails, and it is
    // copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const char* digits = text.data() + i + 1;
      unsigned byte = 0;
      const auto [end, error] = std::from_chars(digits, digits + 2, byte, 16);
      // from_chars may stop early: for "%4G" it ends after one digit, so the escape is kept as
      // text. "%20" gives 0x20, the lowest byte accepted.
      if (error == std::errc() && end == digits + 2 && byte >= 0x20 && byte != 0x7F) {
        out.push_back(static_cast<char>(byte));
        // Skips the two digits, and the loop's own step skips the '%'. A decoded byte is not
        // looked at again: "%2541" becomes "%41", not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool validScheme(std::string_view s) {
  // The casts matter: the character functions are undefined for negative values, which bytes above
  // 0x7F can be where char is signed.
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

std::optional<std::string> value(const std::map<std::string, std::string>& query, const std::string& key) {
  auto it = query.find(key);
  if (it == query.end()) return std::nullopt;
  return it->second;
}

// The result points into the store's list and holds only while that list is unchanged. Callers
// copy what they need before they change the store or post a task.
const BrowserProfile* findProfile(const ProfileManager& store, const Uuid& id) {
  for (const auto& p : store.profiles())
    if (p.id == id) return &p;
  return nullptr;
}

const char* const kWarn = "\u26A0\uFE0F larchwise://";
const char* const kDone = "\u2705 larchwise://";
const char* const kDash = " \u2014 ";

}  // namespace

std::optional<IncomingURL> IncomingURL::parse(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || !validScheme(url.substr(0, colon))) return std::nullopt;
  IncomingURL result;
  result.scheme = std::string(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  // The fragment goes before the '?' is looked for, since a '?' behind the '#' belongs to the
  // fragment.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::string_view query;
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  // Without "//" the host stays empty: "x:edit" still parses, but its empty host matches no route.
  if (rest.starts_with("//")) {
    std::string_view authority = rest.substr(2);
    if (auto slash = authority.find('/'); slash != std::string_view::npos) authority = authority.substr(0, slash);
    // User info goes before the port, because it may contain a colon itself: "a:b@edit:80" becomes
    // "edit:80", then "edit". A host in brackets is full of colons and is left whole.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    if (!authority.starts_with('[')) {
      if (auto port = authority.find(':'); port != std::string_view::npos) authority = authority.substr(0, port);
    }
    result.host = percentDecode(authority);
  }
  while (!query.empty()) {
    const auto amp = query.find('&');
    std::string_view item = query.substr(0, amp);
    // At the last item the query becomes empty, which ends the loop.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = item.find('=');
    // An item without '=' is dropped, while "b=" is kept with an empty value.
    if (eq == std::string_view::npos) continue;
    // Names and values are decoded only after the split, so an escaped '&' or '=' stays part of
    // its value. emplace() keeps the first of repeated names: "id=1&id=2" yields "1".
    result.query.emplace(percentDecode(item.substr(0, eq)), percentDecode(item.substr(eq + 1)));
  }
  return result;
}

void UrlRouter::handleIncomingURL(std::string_view url) {
  auto parsed = IncomingURL::parse(url);
  // Text that does not parse and links of another scheme are dropped without a log line.
  if (!parsed || parsed->scheme != kScheme) return;
  const std::string& route = parsed->host;
  const std::string source = value(parsed->query, "source").value_or("unknown");
  if (route == "activate") {
    handleActivateRoute(parsed->query, source);
  } else if (route == "activate-last") {
    handleActivateLastRoute(source);
  } else if (route == "quick-link") {
    handleQuickLinkRoute(parsed->query, source);
  } else if (route == "edit") {
    handleEditRoute(parsed->query, source);
  } else if (route == "export-index") {
    // The source is captured by value, as the task may run after this call has returned.
    deps_.main.post([this, source] { exportIndexFromURL(source); });
  } else {
    log::line(std::string(kWarn) + route + kDash + "unknown route");
  }
}

void UrlRouter::activate(const std::string& route, const BrowserProfile& profile, const std::string& idText,
                         const std::string& source) {
  // Copied first: the reference leads into the store, and the selection change on the next line
  // may alter what it refers to.
  const BrowserProfile workspace = profile;
  deps_.store.setSelectedProfileId(workspace.id);
  // Stored as text, just as it came in; handleActivateLastRoute() parses it again and looks the
  // profile up anew.
  deps_.settings.setString(kLastActivatedKey, idText);
  // The launcher gets a fixed origin; the link's own source goes to the analytics only.
  deps_.launcher.launchWorkspace(workspace, "raycast");
  log::line(std::string(kDone) + route + kDash + "activated " + workspace.name);
  trackLauncherInvocation(route, true, source);
}

void UrlRouter::handleActivateRoute(const std::map<std::string, std::string>& query, const std::string& source) {
  const auto idText = value(query, "id");
  const auto id = idText ? Uuid::parse(*idText) : std::nullopt;
  // A missing id and a malformed one both end here. They are only logged, whereas a well-formed id
  // with no profile is also tracked as a failure.
  if (!id) {
    log::line(std::string(kWarn) + "activate" + kDash + "missing or invalid id");
    return;
  }
  const BrowserProfile* profile = findProfile(deps_.store, *id);
  if (!profile) {
    log::line(std::string(kWarn) + "activate" + kDash + "profile " + *idText + " not found");
    trackLauncherInvocation("activate", false, source);
    return;
  }
  activate("activate", *profile, *idText, source);
}

void UrlRouter::handleActivateLastRoute(const std::string& source) {
  const auto idText = deps_.settings.string(kLastActivatedKey);
  const auto id = idText ? Uuid::parse(*idText) : std::nullopt;
  // Nothing stored, unreadable text and a profile deleted since then all give a null profile and
  // share one answer.
  const BrowserProfile* profile = id ? findProfile(deps_.store, *id) : nullptr;
  if (!profile) {
    log::line(std::string(kWarn) + "activate-last" + kDash + "no last-activated profile found");
    trackLauncherInvocation("activate-last", false, source);
    return;
  }
  activate("activate-last", *profile, *idText, source);
}

void UrlRouter::handleQuickLinkRoute(const std::map<std::string, std::string>& query, const std::string& source) {
  const auto profileText = value(query, "profileId");
  const auto linkText = value(query, "linkId");
  const auto profileId = profileText ? Uuid::parse(*profileText) : std::nullopt;
  const auto linkId = linkText ? Uuid::parse(*linkText) : std::nullopt;
  if (!profileId || !linkId) {
    log::line(std::string(kWarn) + "quick-link" + kDash + "missing profileId or linkId");
    trackLauncherInvocation("quick-link", false, source);
    return;
  }
  const BrowserProfile* profile = findProfile(deps_.store, *profileId);
  // Stays null when the profile is missing as well as when it lacks the link, so a single check
  // covers both.
  const QuickLink* link = nullptr;
  if (profile) {
    auto it = std::find_if(profile->quickLinks.begin(), profile->quickLinks.end(),
                           [&](const QuickLink& l) { return l.id == *linkId; });
    if (it != profile->quickLinks.end()) link = &*it;
  }
  if (!link) {
    log::line(std::string(kWarn) + "quick-link" + kDash + "profile or link not found");
    trackLauncherInvocation("quick-link", false, source);
    return;
  }
  // The link and the applications are copied into the task, because the pointers into the store
  // may no longer hold when it runs.
  deps_.main.post([this, link = *link, apps = profile->applications, source] {
    // Tracked before the link is fired, so this event counts attempts; the callback below reports
    // how each one ended.
    deps_.analytics.track("quick_link_fired",
                          {{"source", std::string("raycast")}, {"is_preset", link.presetActionId.has_value()}});
    // Asked for from outside by the user, so it counts as a click.
    deps_.deeplinks.fire(
        link, apps, DeeplinkTrigger::click, [this, name = link.name, source](std::optional<std::string> error) {
          // No error means that the link was opened. The name is captured on its own, so the
          // callback does not lean on the task's copy of the link.
          if (!error) {
            log::line(std::string(kDone) + "quick-link" + kDash + "opened " + name);
            trackLauncherInvocation("quick-link", true, source);
          } else {
            log::line(std::string(kWarn) + "quick-link" + kDash + "failed to open " + name + ": " + *error);
            trackLauncherInvocation("quick-link", false, source);
          }
        });
  });
}

void UrlRouter::handleEditRoute(const std::map<std::string, std::string>& query, const std::string& source) {
  const auto idText = value(query, "profileId");
  const auto id = idText ? Uuid::parse(*idText) : std::nullopt;
  if (!id) {
    log::line(std::string(kWarn) + "edit" + kDash + "missing profileId");
    return;
  }
  // Looked up only to turn unknown ids away; the task carries the id and not the pointer.
  if (!findProfile(deps_.store, *id)) {
    log::line(std::string(kWarn) + "edit" + kDash + "profile not found: " + *idText);
    return;
  }
  deps_.main.post([this, id = *id, idText = *idText, source] {
    deps_.store.setSelectedProfileId(id);
    // The focus callback is optional; without it the profile is still selected.
    if (deps_.focusApplication) deps_.focusApplication();
    log::line(std::string(kDone) + "edit" + kDash + "focused profile " + idText);
    trackLauncherInvocation("edit", true, source);
  });
}

void UrlRouter::exportIndexFromURL(const std::string& source) {
  // Success is said only when the index was written.
  if (deps_.indexExporter.exportIndex(deps_.store.profiles(), true)) {
    log::line(std::string(kDone) + "export-index" + kDash + "triggered force export");
    trackLauncherInvocation("export-index", true, source);
  } else {
    log::line(std::string(kWarn) + "export-index" + kDash + "integration off, nothing written");
    trackLauncherInvocation("export-index", false, source);
  }
}

// Callers include the quick-link callback as well as the handlers, and posting brings their
// reports to the main executor. Route and source arrive by reference and are copied into the task,
// since the caller's strings may be gone by then.
void UrlRouter::trackLauncherInvocation(const std::string& route, bool success, const std::string& source) {
  deps_.main.post([this, route, success, source] {
    deps_.analytics.track("raycast_invocation", {{"route", route}, {"success", success}, {"source", source}});
  });
}

}  // namespace lw

/*
 * Drives the companion setup from intro through connecting to ready, deriving the state from two
 * flags instead of storing it. The first primary action writes the host's manifests, for Firefox
 * also opens an address or the shipped file, and starts a poll on the main executor; later ones
 * check the connection and either report the choice or explain what is missing. Each check
 * recomputes the connection from the injected callbacks, so ready can fall back to connecting when
 * another browser process starts without a companion. Texts and height follow from the same state.
 */
#include "capture/firefox_setup_sheet_model.h"

#include <system_error>

#include "base/executor.h"
#include "base/settings.h"
#include "capture/capture_setup_controller.h"

namespace lw {

bool isUsableCompanionURL(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (!url.starts_with(scheme)) return false;
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
  // count as control characters. A backslash is refused because browsers read it as a slash in
  // https addresses, which would end the host elsewhere than the split below does.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '\\') return false;
  std::string_view rest = url.substr(scheme.size());
  // With no "/", "?" or "#" the search gives npos, and substr then takes the whole rest.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // No user part: "https://addons.mozilla.org@elsewhere/" names another host.
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority.substr(0, authority.find(':'));
  // The host is shorter than the authority only when a colon was found: "addons.mozilla.org:443"
  // leaves port "443", while a bare trailing colon leaves an empty port and is refused.
  if (host.size() < authority.size()) {
    std::string_view port = authority.substr(host.size() + 1);
    if (port.empty()) return false;
    for (char c : port)
      if (c < '0' || c > '9') return false;
  }
  // The comparison is exact and case-sensitive, so a subdomain or a capital letter in the host is
  // refused too.
  return host == kFirefoxAddonSiteHost;
}

FirefoxSetupSheetModel::FirefoxSetupSheetModel(Dependencies deps) : deps_(std::move(deps)) {}

FirefoxSetupSheetModel::~FirefoxSetupSheetModel() = default;

FirefoxSetupSheetModel::State FirefoxSetupSheetModel::state() const {
  if (!settingUp_) return State::intro;
  return connected_ ? State::ready : State::connecting;
}

// Each browser family has its own key, so hiding the prompt for one leaves the other's showing.
const char* FirefoxSetupSheetModel::hideKey() const {
  return deps_.browser == CompanionBrowser::chromium ? kHideChromiumPromptKey
                                                     : CaptureSetupController::kHideFirefoxPromptKey;
}

bool FirefoxSetupSheetModel::hidePrompt() const { return deps_.settings.boolValue(hideKey()); }

void FirefoxSetupSheetModel::setHidePrompt(bool hide) {
  deps_.settings.setBool(hideKey(), hide);
  changed_.notify();
}

std::string FirefoxSetupSheetModel::named(std::string_view text) const {
  std::string out(text);
  // The search resumes behind the inserted name, so a name that itself contained "%1" could not
  // loop forever. In "%1 is ready" with "Brave Browser" it goes on at index 13.
  for (auto at = out.find("%1"); at != std::string::npos; at = out.find("%1", at + deps_.browserName.size()))
    out.replace(at, 2, deps_.browserName);
  return out;
}

void FirefoxSetupSheetModel::primaryAction() {
  if (!settingUp_) {
    beginSetup();
    return;
  }
  // Checks afresh because the last poll may be a second old; the choice is reported as connected
  // only on this result.
  checkConnection();
  if (connected_) {
    complete(FirefoxCaptureBridge::Choice::connected);
    return;
  }
  // Replaces whatever beginSetup left here, such as the note on unsigned companions.
  message_ = deps_.browser == CompanionBrowser::chromium ? named(kChromiumNoConnection) : kNoConnection;
  changed_.notify();
}

bool FirefoxSetupSheetModel::canOfferCompanionAgain() const {
  // offeredFile_ is set only once beginSetup has handed over the shipped file, so this stays false
  // after an install address was opened.
  return state() == State::connecting && !offeredFile_.empty() && deps_.openCompanionFile;
}

void FirefoxSetupSheetModel::offerCompanionAgain() {
  if (!canOfferCompanionAgain()) return;
  deps_.openCompanionFile(offeredFile_);
  checkConnection();
}

void FirefoxSetupSheetModel::captureWithoutTabs() { complete(FirefoxCaptureBridge::Choice::withoutTabs); }

void FirefoxSetupSheetModel::cancel() { complete(FirefoxCaptureBridge::Choice::cancel); }

void FirefoxSetupSheetModel::complete(FirefoxCaptureBridge::Choice choice) {
  // The state stays as it is, so polling goes on until the model is destroyed.
  if (deps_.complete) deps_.complete(choice);
}

void FirefoxSetupSheetModel::beginSetup() {
  // Never reset, so setup runs once per model and later primary actions only check the connection.
  settingUp_ = true;
  if (deps_.browser == CompanionBrowser::chromium) {
    // The manifests let the companion reach us; the user loads it from the folder the steps name.
    const bool prepared = deps_.installNativeMessagingManifest && deps_.installNativeMessagingManifest();
    // With an error code, a folder that can't be read counts as having no manifest instead of
    // throwing.
    std::error_code ec;
    if (!prepared)
      message_ = kPreparationFailed;
    else if (!std::filesystem::is_regular_file(deps_.chromiumCompanionFolder / "manifest.json", ec))
      message_ = named(kChromiumNotAvailable);
    changed_.notify();
    checkConnection();
    schedulePoll();
    return;
  }
  // The host's manifests first: the companion can connect only once they are in place.
  bool prepared = static_cast<bool>(deps_.installNativeMessagingManifest);
  std::filesystem::path companion;
  if (prepared) {
    auto installed = deps_.installNativeMessagingManifest();
    prepared = static_cast<bool>(installed);
    if (installed) companion = installed.value();
  }
  std::error_code ec;
  const bool shipped = !companion.empty() && std::filesystem::is_regular_file(companion, ec);
  // A usable install address wins over the shipped file, and neither is opened unless the
  // manifests were written. A missing installer callback ends in kNotAvailable, a failing one in
  // kPreparationFailed.
  if (prepared && isUsableCompanionURL(deps_.companionURL)) {
    if (deps_.openURL) deps_.openURL(deps_.companionURL);
  } else if (prepared && shipped && deps_.openCompanionFile) {
    deps_.openCompanionFile(companion);
    offeredFile_ = companion;
    if (!deps_.companionSigned) message_ = kUnsignedCompanion;
  } else if (deps_.installNativeMessagingManifest && !prepared) {
    message_ = kPreparationFailed;
  } else {
    message_ = kNotAvailable;
  }
  changed_.notify();
  // The poll starts with the setup: one check now, then one a second.
  checkConnection();
  schedulePoll();
}

void FirefoxSetupSheetModel::checkConnection() {
  const int count = deps_.runningBrowserCount ? deps_.runningBrowserCount() : 0;
  // The count is needed because needsCompanionSetup has nothing to report when no browser runs,
  // which would otherwise pass for connected. With two processes and one lacking a companion, the
  // result is not connected.
  connected_ = count > 0 && !(deps_.needsCompanionSetup && deps_.needsCompanionSetup());
  if (connected_) message_.reset();
  changed_.notify();
}

void FirefoxSetupSheetModel::schedulePoll() {
  // The task may outlive the model, so it tests this weak pointer before touching any member
  // through `this`. That holds only if the model is destroyed on the thread that runs the
  // executor's tasks.
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.postAfter(Seconds(kPollSeconds), [this, alive] {
    if (alive.expired() || !settingUp_) return;
    checkConnection();
    // postAfter is used as a one-shot here: each run books the next, which keeps a single chain
    // going.
    schedulePoll();
  });
}

namespace {
struct StateTexts {
  const char* title;
  const char* subtitle;
  const char* primary;
  const char* status;
};
// Intro, Connecting, Ready.
constexpr StateTexts kTexts[] = {
    {"Your tabs, part of your workspace.",
     "Add the Firefox companion to include your open tabs when you capture \u2014 and reopen them with Restore.",
     "Set Up Extension", "OPTIONAL"},
    {"Connect Firefox",
     "Install in each Firefox profile you want to capture. We\u2019ll detect the connection automatically.",
     "Check Connection", "Not connected yet"},
    {"Firefox is ready", "Your open Firefox web tabs can now be saved with this workspace.", "Capture Workspace",
     "Connected"},
};
// The same for a Chromium-family browser, "%1" being its name.
constexpr StateTexts kChromiumTexts[] = {
    {"Your tabs, part of your workspace.",
     "Add the Larchwise companion to %1 to include your open tabs when you capture \u2014 and reopen them with "
     "Restore.",
     "Set Up Extension", "OPTIONAL"},
    {"Connect %1",
     "Load the companion in each %1 profile you want to capture. We\u2019ll detect the connection automatically.",
     "Check Connection", "Not connected yet"},
    {"%1 is ready", "Your open %1 web tabs can now be saved with this workspace.", "Capture Workspace", "Connected"},
};
// The state's number is the row index, so both tables must keep the order of the State enum.
const StateTexts& textsOf(CompanionBrowser browser, FirefoxSetupSheetModel::State state) {
  return (browser == CompanionBrowser::chromium ? kChromiumTexts : kTexts)[static_cast<int>(state)];
}
}  // namespace

std::string FirefoxSetupSheetModel::title() const { return named(textsOf(deps_.browser, state()).title); }
std::string FirefoxSetupSheetModel::subtitle() const { return named(textsOf(deps_.browser, state()).subtitle); }
// The label and status skip named(), so a "%1" added to those columns would be shown as it stands.
std::string FirefoxSetupSheetModel::primaryLabel() const { return textsOf(deps_.browser, state()).primary; }
std::string FirefoxSetupSheetModel::statusText() const { return textsOf(deps_.browser, state()).status; }

std::vector<std::string> FirefoxSetupSheetModel::loadUnpackedSteps() const {
  const std::string page = deps_.extensionsPage.empty() ? std::string("chrome://extensions") : deps_.extensionsPage;
  return {named("Open %1\u2019s extensions page: " + page), "Turn on \u201cDeveloper mode\u201d.",
          "Press \u201cLoad unpacked\u201d and choose this folder:"};
}

// A message adds 48 to the state's height: connecting with one gives 720 + 48 = 768.
int FirefoxSetupSheetModel::height() const {
  int base = 460;
  if (state() == State::connecting) base = 720;
  if (state() == State::ready) base = 320;
  return base + (message_ ? 48 : 0);
}

}  // namespace lw

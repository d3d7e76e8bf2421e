/*
 * Turns dropped paths into application entries and an add request into a single opening. Paths
 * join a queue; for each, the item is classified, an application is found by lookup or by asking
 * the user, and the result is merged into the list, after which the next path starts. The list is
 * read from the binding right before it is changed and written back whole. Answers may arrive
 * after the model is gone, so the callbacks test a shared alive flag first.
 */
#include "ui/pickers/application_picker_model.h"

#include <algorithm>
#include <system_error>

#include "base/log.h"
#include "platform/apps/app_identity.h"

namespace lw {

namespace {

namespace fs = std::filesystem;

// "/a/b/" names "b", as "/a/b" does.
fs::path withoutTrailingSeparator(fs::path path) {
  // A path ending in a separator has an empty filename, which would leave the option without a
  // name. The size test keeps the root "/" as it is.
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text);
}

bool isFileOrFolderOption(const AppOption& option) {
  return option.type == AppOptionType::file || option.type == AppOptionType::folder;
}

}  // namespace

DroppedItemKind classifyDroppedItem(const fs::path& path) {
  const fs::path item = withoutTrailingSeparator(path);
  std::error_code error;
  // Follows symbolic links, so a link is judged by its target and a broken one counts as missing,
  // as does an item whose status cannot be read.
  const fs::file_status status = fs::status(item, error);
  if (error || !fs::exists(status)) return DroppedItemKind::missing;
  // The extension decides for directories: "notes" and ".config" are plain folders, since a
  // leading dot starts no extension, while "site.project" and "v1.2" count as files.
  if (fs::is_directory(status))
    return item.filename().extension().empty() ? DroppedItemKind::plainFolder : DroppedItemKind::file;
  if (fs::is_regular_file(status)) return DroppedItemKind::file;
  return DroppedItemKind::unsupported;
}

bool needsApplicationChoice(DroppedItemKind kind, const std::optional<OpeningApplication>& defaultApplication) {
  if (kind == DroppedItemKind::plainFolder || !defaultApplication) return true;
  // An application without an identity never equals the file manager's, so it is accepted without
  // asking.
  return defaultApplication->appIdentity == apps::app_identities::kFileManager;
}

ApplicationInfo makeDroppedApplication(const fs::path& item, DroppedItemKind kind,
                                       const OpeningApplication& application) {
  const fs::path path = withoutTrailingSeparator(item);
  ApplicationInfo app;
  app.name = application.name;
  app.path = application.path;
  // Dropping the plain folder "/srv/site/" gives a folder option named "site" with the value
  // "/srv/site".
  app.customOptions.push_back(AppOption{
      Uuid::random(), path.filename().string(),
      kind == DroppedItemKind::plainFolder ? AppOptionType::folder : AppOptionType::file, path.string(), true});
  return app;
}

std::vector<ApplicationInfo> mergeDroppedApplication(const ApplicationInfo& dropped,
                                                     std::vector<ApplicationInfo> applications) {
  std::vector<AppOption> items;
  std::copy_if(dropped.customOptions.begin(), dropped.customOptions.end(), std::back_inserter(items),
               isFileOrFolderOption);
  auto existing = std::find_if(applications.begin(), applications.end(),
                               [&](const ApplicationInfo& app) { return app.path == dropped.path; });
  if (existing == applications.end()) {
    applications.push_back(dropped);
    return applications;
  }
  // The entry keeps its place in the list and the new items go last: options file A, text T with a
  // dropped file B become T, B.
  std::erase_if(existing->customOptions, isFileOrFolderOption);
  existing->customOptions.insert(existing->customOptions.end(), items.begin(), items.end());
  return applications;
}

void AddRequestEdge::appeared() {
  if (appeared_) return;
  appeared_ = true;
  // A standing request is not acted on; clearing it makes the next one a change again.
  if (value()) request_.set(false);
  // Read again rather than assumed false: if the write did not take effect, the standing request
  // still does not look like a change.
  last_ = value();
}

bool AddRequestEdge::take() {
  if (!appeared_) return false;
  const bool now = value();
  const bool turnedTrue = now && !last_;
  // Stored before the write below, so a nested call made during that write does not report the
  // same request twice.
  last_ = now;
  if (!turnedTrue) return false;
  request_.set(false);
  last_ = value();
  return true;
}

ApplicationPickerModel::ApplicationPickerModel(Dependencies deps)
    : deps_(std::move(deps)), addRequest_(deps_.addRequest) {}

// Callbacks still held elsewhere, such as a pending lookup's, see this or an expired pointer and
// leave the model alone.
ApplicationPickerModel::~ApplicationPickerModel() { *alive_ = false; }

bool ApplicationPickerModel::takeAddRequest() {
  if (!addRequest_.take()) return false;
  openApplicationList();
  return true;
}

void ApplicationPickerModel::removeApplication(const Uuid& id) {
  std::vector<ApplicationInfo> apps = deps_.applications();
  std::erase_if(apps, [&](const ApplicationInfo& app) { return app.id == id; });
  deps_.applications.set(apps);
}

void ApplicationPickerModel::handleDrop(const std::vector<std::string>& paths) {
  queue_.insert(queue_.end(), paths.begin(), paths.end());
  handleNext();
}

void ApplicationPickerModel::handleNext() {
  // A chooser runs a nested event loop: a drop arriving meanwhile only joins the queue.
  if (busy_ || queue_.empty()) return;
  busy_ = true;
  // Copied, because removing the front element destroys it.
  const std::string path = queue_.front();
  queue_.pop_front();
  std::weak_ptr<bool> alive = alive_;
  // While the model lives, each item must end in a call to done; otherwise busy_ stays true and
  // later drops only pile up in the queue.
  addDroppedItem(path, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    busy_ = false;
    handleNext();
  });
}

void ApplicationPickerModel::addDroppedItem(const std::string& path, std::function<void()> done) {
  const fs::path item = withoutTrailingSeparator(path);
  const DroppedItemKind kind = classifyDroppedItem(item);
  if (kind == DroppedItemKind::missing) return done();
  if (kind == DroppedItemKind::unsupported) {
    log::line("\u26A0\uFE0F Skipped " + item.filename().string() +
              " via drag-drop: only files and folders become launch options");
    return done();
  }
  std::weak_ptr<bool> alive = alive_;
  auto decide = [this, alive, item, kind, done](std::optional<OpeningApplication> app) {
    if (needsApplicationChoice(kind, app)) {
      app = chooseApplicationToOpen(item.string());
      // The section may have gone while the chooser was open.
      if (alive.expired() || !*alive.lock()) return;
    }
    finish(item, kind, app);
    done();
  };
  // A plain folder always needs the user's choice, so the lookup is skipped.
  if (kind == DroppedItemKind::plainFolder) return decide(std::nullopt);
  deps_.defaultApplication(item.string(), [alive, decide](std::optional<OpeningApplication> app) {
    if (alive.expired() || !*alive.lock()) return;
    decide(std::move(app));
  });
}

std::optional<OpeningApplication> ApplicationPickerModel::chooseApplicationToOpen(const std::string& path) {
  if (!deps_.chooseApplication) return std::nullopt;
  return deps_.chooseApplication(path);
}

void ApplicationPickerModel::finish(const fs::path& item, DroppedItemKind kind,
                                    const std::optional<OpeningApplication>& app) {
  if (!app) return;  // cancelled: nothing changes, nothing is logged
  const ApplicationInfo dropped = makeDroppedApplication(item, kind, *app);
  // Read only now, so changes made to the list while the lookup or chooser was open are kept.
  std::vector<ApplicationInfo> apps = deps_.applications();
  // Worked out before the list is moved into the merge, with the same path comparison, so the log
  // wording matches what the merge does.
  const bool present =
      std::any_of(apps.begin(), apps.end(), [&](const ApplicationInfo& a) { return a.path == dropped.path; });
  deps_.applications.set(mergeDroppedApplication(dropped, std::move(apps)));
  log::line(std::string("\u2705 ") + (present ? "Updated" : "Added") + " " + dropped.name + " \u2192 " +
            item.filename().string() + " via drag-drop");
}

}  // namespace lw

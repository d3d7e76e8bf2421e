/*
 * Chains three lookups, file to MIME type to handler id to index entry, and answers empty when the
 * handler, the index or the entry is missing. find() wraps the blocking findNow() in a worker task
 * and posts the callback to the main executor even when nothing was found.
 */
#include "ui/pickers/default_application_finder.h"

#include <QMimeDatabase>

#include "base/executor.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/application_index.h"
#include "platform/apps/url_opener.h"

namespace lw {

std::string DefaultApplicationFinder::mimeTypeForPath(const std::string& path) {
  // QMimeDatabase may be used from any thread.
  return QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name().toStdString();
}

std::optional<OpeningApplication> DefaultApplicationFinder::findNow(const std::string& path) const {
  const auto id = deps_.opener.defaultApplicationId(mimeTypeForPath(path));
  if (!id || !deps_.index) return std::nullopt;
  const apps::DesktopEntry* entry = deps_.index->find(*id);
  if (!entry) return std::nullopt;
  return OpeningApplication{entry->name, entry->path.string(), apps::appIdentityForAppId(entry->appId())};
}

void DefaultApplicationFinder::find(const std::string& path,
                                    std::function<void(std::optional<OpeningApplication>)> done) const {
  // The task holds its own copies of the dependencies and path, so the finder may be gone by then;
  // the executors and opener are references and must outlive it.
  deps_.worker.post([deps = deps_, path, done = std::move(done)]() mutable {
    auto app = DefaultApplicationFinder(deps).findNow(path);
    deps.main.post([done = std::move(done), app = std::move(app)] { done(app); });
  });
}

}  // namespace lw

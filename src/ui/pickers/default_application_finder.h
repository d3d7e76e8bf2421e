#pragma once
// The application the desktop opens a file with: the file's MIME type, the desktop's default
// handler of that type (a bounded xdg-mime query), and that handler's entry in the application
// index. The work runs on a worker; the answer comes back on the main executor.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/pickers/application_picker_model.h"

namespace lw {

class Executor;
namespace apps {
class ApplicationIndex;
}
namespace platform {
class UrlOpener;
}

class DefaultApplicationFinder {
 public:
  struct Dependencies {
    platform::UrlOpener& opener;
    Executor& worker;
    Executor& main;
    std::shared_ptr<const apps::ApplicationIndex> index;
  };

  explicit DefaultApplicationFinder(Dependencies deps) : deps_(std::move(deps)) {}

  // By content and name; "inode/directory" for a folder.
  static std::string mimeTypeForPath(const std::string& path);
  // Blocks for a bounded time; for the worker.
  std::optional<OpeningApplication> findNow(const std::string& path) const;
  void find(const std::string& path, std::function<void(std::optional<OpeningApplication>)> done) const;

 private:
  Dependencies deps_;
};

}  // namespace lw

#pragma once
// Opens one quick link, starting the application it needs first.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lw {

struct ApplicationInfo;
struct QuickLink;

class DeeplinkLauncher {
 public:
  virtual ~DeeplinkLauncher() = default;
  // Main thread. `completion` runs once, on the main thread: nothing on success, else the
  // error's description (an empty or unparseable URL fails).
  virtual void fire(const QuickLink& link, const std::vector<ApplicationInfo>& apps,
                    std::function<void(std::optional<std::string> error)> completion) = 0;
};

}  // namespace lw

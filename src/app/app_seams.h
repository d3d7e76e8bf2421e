#pragma once
// The launcher index as the URL scheme's "export-index" route uses it, over the integrations'
// exporter.

#include <vector>

namespace lw {

class ProfileManager;
class LauncherIndexWriter;
struct BrowserProfile;

// The launcher index: one file listing every workspace and its quick links for keyboard launchers.
class LauncherIndexExporter {
 public:
  virtual ~LauncherIndexExporter() = default;
  // Writes the index when the integration is on; true only when a file was written.
  virtual bool exportIndex(const std::vector<BrowserProfile>& profiles, bool force) = 0;
  // Re-exports after the workspaces change.
  virtual void startObserving() = 0;
};

// The exporter following the store's workspace list.
class StoreIndexExporter final : public LauncherIndexExporter {
 public:
  StoreIndexExporter(LauncherIndexWriter& exporter, ProfileManager& store) : exporter_(exporter), store_(store) {}
  bool exportIndex(const std::vector<BrowserProfile>& profiles, bool force) override;
  void startObserving() override;

 private:
  LauncherIndexWriter& exporter_;
  ProfileManager& store_;
};

}  // namespace lw

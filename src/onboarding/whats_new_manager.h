#pragma once
// What the main window needs of the What's New presentation: whether the sheet is up, its entry,
// and the check that presents the running version's entry once. Qt-free.

#include <optional>
#include <string>

namespace lw {

struct WhatsNewVersion {
  std::string version;
  bool operator==(const WhatsNewVersion&) const = default;
};

class WhatsNewManager {
 public:
  virtual ~WhatsNewManager() = default;
  virtual bool isPresented() const = 0;
  virtual void setPresented(bool presented) = 0;
  virtual std::optional<WhatsNewVersion> currentEntry() const = 0;
  // Presents the running version's entry unless the user has seen it.
  virtual void checkAndPresent() = 0;
};

// Until the application has What's New entries: nothing to present.
class NoWhatsNew final : public WhatsNewManager {
 public:
  bool isPresented() const override { return false; }
  void setPresented(bool) override {}
  std::optional<WhatsNewVersion> currentEntry() const override { return std::nullopt; }
  void checkAndPresent() override {}
};

}  // namespace lw

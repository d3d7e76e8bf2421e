#pragma once
// A What's New manager that counts its checks.

#include "onboarding/whats_new_manager.h"

namespace lw {

class RecordingWhatsNewManager final : public WhatsNewManager {
 public:
  bool isPresented() const override { return presented; }
  void setPresented(bool value) override { presented = value; }
  std::optional<WhatsNewVersion> currentEntry() const override { return entry; }
  void checkAndPresent() override { ++checks; }

  int checks = 0;
  bool presented = false;
  std::optional<WhatsNewVersion> entry;
};

}  // namespace lw

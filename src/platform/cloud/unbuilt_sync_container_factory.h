#pragma once
// The container factory of a build without a sync server backend: no server is configured, and
// the preflight says why on standard output.

#include "base/log.h"
#include "platform/cloud/sync_database.h"

namespace lw {

class UnbuiltSyncContainerFactory final : public SyncContainerFactory {
 public:
  Preflight preflight() override {
    log::event("\u26A0\uFE0F", "Sync", "sync server support not built yet");
    return Preflight::notConfigured;
  }
  std::shared_ptr<SyncContainer> makeContainer(const std::string&) override { return nullptr; }
};

}  // namespace lw

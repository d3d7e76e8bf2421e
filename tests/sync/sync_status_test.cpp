/*
 * Checks the text shown for each kind of sync status and how statuses compare. Equality covers the
 * pause reason or error message as well as the kind.
 */
#include "sync/sync_status.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(SyncStatus, LabelsAndEquality) {
  const std::pair<SyncStatus, const char*> cases[] = {
      {SyncStatus::paused(PauseReason::noAccount), "Sign in to the sync server"},
      {SyncStatus::paused(PauseReason::userDisabled), "Paused"},
      {SyncStatus::paused(PauseReason::quotaExceeded), "Sync server storage full"},
      {SyncStatus::paused(PauseReason::unsafeLocalState), "Paused \u2013 workspace data error"},
      {SyncStatus::error(""), "Error: "},
      {SyncStatus::error("boom"), "Error: boom"},
      {SyncStatus::disabled(), "Off"},
      {SyncStatus::idle(), "Up to date"},
      {SyncStatus::syncing(), "Syncing\u2026"},
      {SyncStatus::offline(), "Offline"},
  };
  // The error text is appended as it is, so an empty message still gives "Error: " with its
  // trailing space.
  for (const auto& [status, text] : cases) EXPECT_EQ(status.label(), text);

  EXPECT_EQ(SyncStatus::paused(PauseReason::noAccount), SyncStatus::paused(PauseReason::noAccount));
  // Same kind, different reason: code that reacts to status changes can tell these two apart.
  EXPECT_NE(SyncStatus::paused(PauseReason::noAccount), SyncStatus::paused(PauseReason::quotaExceeded));
  EXPECT_NE(SyncStatus::error("a"), SyncStatus::error("b"));
  EXPECT_NE(SyncStatus::idle(), SyncStatus::offline());
}

}  // namespace
}  // namespace lw

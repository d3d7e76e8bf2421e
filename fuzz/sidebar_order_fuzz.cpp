// The sidebar order file.

#include "fuzz_support.h"
#include "store/workspace_sidebar_order_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto path = lw::fuzz::scratchFolder() / "SidebarOrder.json";
  // The reader takes a path, so the input goes through a file; a failed write leaves nothing to
  // read.
  if (!lw::files::writeAtomically(path, lw::fuzz::textOf(data, size))) return 0;
  (void)lw::WorkspaceSidebarOrderStore::readPreferredIDs(path);
  return 0;
}

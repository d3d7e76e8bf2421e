/*
 * Forwards both calls to the launcher index writer, which startObserving ties to the store's
 * workspace list.
 */
#include "app/app_seams.h"

#include "integrations/launcher_index_writer.h"
#include "model/browser_profile.h"

namespace lw {

bool StoreIndexExporter::exportIndex(const std::vector<BrowserProfile>& profiles, bool force) {
  return exporter_.exportIndex(profiles, force);
}

void StoreIndexExporter::startObserving() { exporter_.startObserving(store_); }

}  // namespace lw

/*
 * Takes the feed address and key from two compile-time macros.
 */
#include "platform/updates/linux/appcast_update_backend.h"

namespace lw {

UpdateFeedSettings UpdateFeedSettings::fromBuild() { return {LARCHWISE_UPDATE_FEED_URL, LARCHWISE_UPDATE_PUBLIC_KEY}; }

}  // namespace lw

#pragma once
// What the files of ProfileManager's implementation share; included by them alone.

#include <string>
#include <string_view>

#include "base/json.h"
#include "model/browser_profile.h"

namespace lw::profile_store {

inline constexpr std::string_view kSyncEnabledKey = "CloudKitSyncEnabled";

inline std::string browserTypeText(const BrowserProfile& p) { return std::string(json::enumText(p.browserType())); }

}  // namespace lw::profile_store

#pragma once
// The What's New manager of the main window's tests: the real one on memory settings, running a
// release that has notes, counting how often it presented them.

#include <memory>

#include "base/settings.h"
#include "base/string_table.h"
#include "ui/main/whats_new_manager.h"

namespace lw {

struct WhatsNewRig {
  std::unique_ptr<Settings> settings = Settings::inMemory();
  int shown = 0;
  WhatsNewManager manager{{*settings,
                           [this](AnalyticsEvent event, const AnalyticsProperties&) {
                             if (event == AnalyticsEvent::whatsNewShown) ++shown;
                           },
                           "2.3.3", makeWhatsNewRegistry(StringTable(), WhatsNewAddresses{})}};
};

}  // namespace lw

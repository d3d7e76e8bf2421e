#pragma once
// The outside services' settings of this build (CMake cache variables LARCHWISE_ANALYTICS_HOST,
// LARCHWISE_ANALYTICS_KEY and LARCHWISE_CRASH_DSN). Empty means not configured: nothing is sent.

#include <string>

#include "telemetry/analytics_manager.h"

namespace lw {

AnalyticsBuildSettings analyticsBuildSettings();
std::string crashReportingDsn();

}  // namespace lw

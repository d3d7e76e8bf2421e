/*
 * Returns values fixed when the program is built, so changing one takes a rebuild.
 */
#include "telemetry/telemetry_build_settings.h"

namespace lw {

AnalyticsBuildSettings analyticsBuildSettings() { return {LARCHWISE_ANALYTICS_KEY, LARCHWISE_ANALYTICS_HOST}; }

std::string crashReportingDsn() { return LARCHWISE_CRASH_DSN; }

}  // namespace lw

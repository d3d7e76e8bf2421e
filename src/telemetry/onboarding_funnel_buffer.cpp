/*
 * Keeps a list of events in one JSON file. save and load mirror each other: the five keys written
 * for an entry are the five that reading requires. Both handle the whole list, so adding an event
 * means loading, appending and saving, and callers must keep such sequences from overlapping.
 */
#include "telemetry/onboarding_funnel_buffer.h"

#include <system_error>

#include "base/files.h"
#include "base/json.h"

namespace lw {

using json::Json;

AnalyticsProperties OnboardingFunnelBuffer::Entry::analyticsProperties() const {
  AnalyticsProperties properties;
  properties["occurred_at"] = occurredAt.iso8601();
  properties["schema_version"] = std::int64_t{1};
  for (const auto& [key, value] : strings) properties[key] = value;
  for (const auto& [key, value] : ints) properties[key] = value;
  for (const auto& [key, value] : bools) properties[key] = value;
  return properties;
}

std::filesystem::path OnboardingFunnelBuffer::defaultFile(const std::filesystem::path& dataHome) {
  return dataHome / "Larchwise" / "onboarding_funnel_buffer.json";
}

std::vector<OnboardingFunnelBuffer::Entry> OnboardingFunnelBuffer::load() const {
  auto text = files::readWholeFile(fileURL_, std::size_t{4} << 20);
  if (!text) return {};
  std::vector<Entry> entries;
  try {
    const Json list = json::parse(text.value());
    if (!list.is_array()) return {};
    for (const auto& item : list) {
      Entry e;
      // at() throws on a missing key and get() on a wrong type, so one bad entry discards the
      // whole list, including the entries already decoded.
      e.event = item.at("event").get<std::string>();
      e.occurredAt = Date::fromReferenceSeconds(item.at("occurredAt").get<double>());
      e.strings = item.at("strings").get<std::map<std::string, std::string>>();
      e.ints = item.at("ints").get<std::map<std::string, std::int64_t>>();
      e.bools = item.at("bools").get<std::map<std::string, bool>>();
      entries.push_back(std::move(e));
    }
  } catch (const std::exception&) {
    return {};
  }
  return entries;
}

void OnboardingFunnelBuffer::save(const std::vector<Entry>& entries) const {
  Json list = Json::array();
  for (const auto& e : entries) {
    Json item = Json::object();
    item["event"] = e.event;
    // Stored as a number for load to pass to fromReferenceSeconds; the ISO text is made only in
    // analyticsProperties.
    item["occurredAt"] = e.occurredAt.referenceSeconds();
    item["strings"] = e.strings;
    item["ints"] = e.ints;
    item["bools"] = e.bools;
    list.push_back(std::move(item));
  }
  (void)files::writeAtomically(fileURL_, json::dumpCompact(list));
}

void OnboardingFunnelBuffer::clear() const {
  std::error_code ec;
  std::filesystem::remove(fileURL_, ec);
}

}  // namespace lw

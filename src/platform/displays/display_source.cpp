/*
 * Gives displays stable identities and completes their arrangement. An identity is a hash of the
 * monitor's EDID, or of the output name when there is no EDID, so equal input gives the same text
 * on each run.
 */
#include "platform/displays/display_source.h"

#include <algorithm>

#include "base/sha256.h"
#include "base/uuid.h"

namespace lw::platform {

std::string displayIdentity(const std::string& edid, const std::string& outputName) {
  // The prefixes keep the two kinds of name apart; changing one changes every identity made with
  // it.
  auto digest = sha256(edid.empty() ? "larchwise.display.output:" + outputName : "larchwise.display.edid:" + edid);
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = digest[i];
  // Name-based (version 5 layout), so the text reads as an ordinary UUID.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50);
  // Sets the variant bits as the line above sets the version: 0xFF becomes 0xBF here, and 0xAB
  // becomes 0x5B in byte 6.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes).str();
}

std::vector<std::string> displayIdentities(const std::vector<MonitorEdid>& monitors) {
  std::vector<std::string> out;
  for (const auto& m : monitors) {
    // The count includes the monitor itself, so more than 1 means a twin with the same EDID. Only
    // then is the connector mixed in, which ties those identities to the port.
    auto shared = !m.edid.empty() && std::count_if(monitors.begin(), monitors.end(),
                                                   [&](const MonitorEdid& other) { return other.edid == m.edid; }) > 1;
    out.push_back(shared ? displayIdentity(m.edid + "\n" + m.connector, m.connector)
                         : displayIdentity(m.edid, m.connector));
  }
  return out;
}

Display FakeDisplaySource::make(std::string identity, Rect globalFrame, std::string name) {
  Display d;
  d.identity = std::move(identity);
  d.name = std::move(name);
  d.globalFrame = globalFrame;
  return d;
}

std::vector<Display> arrangeDisplays(std::vector<Display> displays) {
  if (displays.empty()) return displays;
  // The first display is the primary one, and its height is the reference for flipping all frames.
  double height = displays.front().globalFrame.size.height;
  std::uint32_t next = 1;
  for (auto& d : displays) {
    d.isPrimary = &d == &displays.front();
    d.frame = flipToScreen(d.globalFrame, height);
    if (d.visibleFrame == Rect()) d.visibleFrame = d.frame;
    if (d.displayID == 0) d.displayID = next;
    // Counts every display, so a third one without an ID gets 3 even if the first two had their
    // own.
    ++next;
  }
  return displays;
}

}  // namespace lw::platform

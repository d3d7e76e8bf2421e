#include "support/x11_desktops.h"

#include <xcb/xcb.h>

#include "base/clock.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "support/process.h"

namespace lw::testing {

void requestDesktopCount(std::uint32_t count) {
  platform::x11::XcbConnection other;
  if (!other.ok()) return;
  // By hand: the ewmh library's own request does not reach openbox.
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = other.root();
  event.type = other.ewmh()->_NET_NUMBER_OF_DESKTOPS;
  event.data.data32[0] = count;
  xcb_send_event(other.conn(), 0, other.root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  other.flush();
}

bool setDesktopCount(std::uint32_t count) {
  platform::x11::EwmhDesktopSystem desktops;
  if (!desktops.isAvailable()) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    requestDesktopCount(count);
    if (waitFor([&] { return desktops.desktopCount() == count; }, std::chrono::seconds(5))) return true;
  }
  return false;
}

}  // namespace lw::testing

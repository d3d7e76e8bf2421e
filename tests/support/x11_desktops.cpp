/*
 * Changes the number of desktops through a client message to the root window and checks, around
 * each test, that the display ends as it began. Requests go out on a short-lived connection of
 * their own, while the result is read through EwmhDesktopSystem. The guard listener uses the same
 * setDesktopCount() to repair what a test left.
 */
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
  // Up to five requests, each given 5 seconds, so a manager that never complies costs about 25
  // seconds.
  for (int attempt = 0; attempt < 5; ++attempt) {
    requestDesktopCount(count);
    if (waitFor([&] { return desktops.desktopCount() == count; }, std::chrono::seconds(5))) return true;
  }
  return false;
}

namespace {

class DesktopGuard final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    platform::x11::EwmhDesktopSystem desktops;
    // Without a readable count both values stay empty, and OnTestEnd checks nothing.
    count_ = desktops.isAvailable() ? desktops.desktopCount() : std::nullopt;
    current_ = count_ ? desktops.currentDesktop() : std::nullopt;
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!count_) return;
    platform::x11::EwmhDesktopSystem desktops;
    // A count that can no longer be read differs from the stored one too, and is reported as 0.
    if (const auto left = desktops.desktopCount(); left != count_) {
      ADD_FAILURE() << "the test left " << left.value_or(0) << " desktops; it found " << *count_;
      setDesktopCount(*count_);
    }
    // Checked after the count is restored, since the desktop to return to may have been among
    // those removed.
    if (const auto left = desktops.currentDesktop(); current_ && left != current_) {
      ADD_FAILURE() << "the test left desktop " << left.value_or(0) << " current; it found " << *current_;
      desktops.requestCurrentDesktop(*current_);
    }
  }

 private:
  std::optional<std::uint32_t> count_;
  std::optional<std::uint32_t> current_;
};

}  // namespace

// The listener list takes ownership of the guard.
void guardDesktopsBetweenTests() { ::testing::UnitTest::GetInstance()->listeners().Append(new DesktopGuard); }

}  // namespace lw::testing

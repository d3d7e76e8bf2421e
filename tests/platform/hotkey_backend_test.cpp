/*
 * Checks an X11 hotkey backend that has no usable display, and how a fake backend routes presses.
 * The X11 one can still be constructed and refuses registrations with a result value. The fake one
 * chooses a handler by the signature in the hotkey id, so the same number under two signatures
 * stays apart.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "platform/hotkeys/fake_hotkey_backend.h"
#include "platform/hotkeys/x11/xcb_hotkey_backend.h"

namespace lw {
namespace {

TEST(XcbHotkeyBackendTest, WithoutAnXDisplayOrUnderWaylandEveryRegistrationIsUnavailable) {
  FakeClock clock;
  ManualExecutor main(clock);
  for (auto options : {XcbHotkeyBackend::Options{std::string("/nonexistent/socket:0"), false},
                       XcbHotkeyBackend::Options{std::nullopt, true}}) {
    // A new capture for each round keeps the count at one message per backend.
    log::Capture logs;
    XcbHotkeyBackend backend(main, options);
    EXPECT_FALSE(backend.available());
    EXPECT_EQ(backend.registerHotkey(0x6b, hotkey_modifier::super, {1, 1}), HotkeyRegistration::unavailable);
    EXPECT_FALSE(backend.unregisterHotkey({1, 1}));
    EXPECT_EQ(logs.count("global hotkeys are unavailable"), 1u);
  }
}

TEST(HotkeyBackendTest, PressesGoToTheHandlerOfTheirSignature) {
  FakeHotkeyBackend backend;
  std::vector<HotkeyId> first, second;
  backend.setPressHandler(fourCharCode("LWLS"), [&](const HotkeyPress& p) { first.push_back(p.hotkey); });
  backend.setPressHandler(0, [&](const HotkeyPress& p) { second.push_back(p.hotkey); });
  backend.pressRaw({fourCharCode("LWLS"), 2});
  backend.pressRaw({0, 2});
  log::Capture logs;
  backend.pressRaw({fourCharCode("XXXX"), 2});
  EXPECT_EQ(first, (std::vector<HotkeyId>{{fourCharCode("LWLS"), 2}}));
  EXPECT_EQ(second, (std::vector<HotkeyId>{{0, 2}}));
  EXPECT_TRUE(logs.contains("no handler for signature"));
  // A null handler removes the one for signature 0, so the next press adds nothing.
  backend.setPressHandler(0, nullptr);
  backend.pressRaw({0, 3});
  EXPECT_EQ(second.size(), 1u);
  // The first character goes into the highest byte: L, W, L, S are 4C, 57, 4C, 53.
  EXPECT_EQ(fourCharCode("LWLS"), 0x4C574C53u);
}

}  // namespace
}  // namespace lw

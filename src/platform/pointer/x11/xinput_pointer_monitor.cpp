#include "platform/pointer/x11/xinput_pointer_monitor.h"

#include <xcb/xinput.h>

#include <cstdlib>
#include <future>

#include "base/log.h"
#include "platform/hotkeys/key_codes.h"
#include "platform/windows/x11/xcb_event_thread.h"

namespace lw::platform::x11 {

namespace {

constexpr std::uint32_t kLeftButton = 1;

double fixed(xcb_input_fp3232_t v) { return v.integral + v.frac / 4294967296.0; }

// The first two valuators of a raw event, x and y motion, when the device reports them.
Point rawDelta(const xcb_input_raw_button_press_event_t& e) {
  const std::uint32_t* mask = xcb_input_raw_button_press_valuator_mask(&e);
  const xcb_input_fp3232_t* values = xcb_input_raw_button_press_axisvalues(&e);
  int count = xcb_input_raw_button_press_axisvalues_length(&e);
  if (!mask || e.valuators_len == 0) return {};
  Point delta;
  int index = 0;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(mask[0] & (1u << axis))) continue;
    if (index >= count) break;
    (axis == 0 ? delta.x : delta.y) = fixed(values[index++]);
  }
  return delta;
}

}  // namespace

struct XInputPointerMonitor::Impl {
  std::unique_ptr<PointerEventQueue> queue;
  std::unique_ptr<XcbEventThread> reader;  // after the queue: its thread stops first
  // Reader thread only.
  Filter filter;
  std::uint8_t opcode = 0;
  Point origin;  // the primary monitor's top-left in root coordinates
  bool leftDown = false;

  void emit(XcbConnection& x, PointerEventType type, xcb_timestamp_t time, Point delta) {
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(x.conn(), xcb_query_pointer(x.conn(), x.root()), nullptr));
    if (!pointer) return;
    PointerEvent event{type,
                       {pointer->root_x - origin.x, pointer->root_y - origin.y},
                       delta,
                       macFlagsFromModifiers(pointer->mask & hotkey_modifier::all),
                       time / 1000.0};
    if (filter) filter(event);
    queue->push(event);
  }

  void read(XcbConnection& x, const xcb_generic_event_t& ev) {
    if ((ev.response_type & 0x7F) != XCB_GE_GENERIC) return;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(ev);
    if (ge.extension != opcode) return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(ev);
    switch (ge.event_type) {
      case XCB_INPUT_RAW_BUTTON_PRESS:
        if (raw.detail != kLeftButton) return;
        leftDown = true;
        return emit(x, PointerEventType::leftMouseDown, raw.time, {});
      case XCB_INPUT_RAW_BUTTON_RELEASE:
        if (raw.detail != kLeftButton) return;
        leftDown = false;
        return emit(x, PointerEventType::leftMouseUp, raw.time, {});
      case XCB_INPUT_RAW_MOTION:
        if (leftDown) emit(x, PointerEventType::leftMouseDragged, raw.time, rawDelta(raw));
        return;
      default:
        return;
    }
  }
};

XInputPointerMonitor::XInputPointerMonitor() : impl_(std::make_unique<Impl>()) {}
XInputPointerMonitor::~XInputPointerMonitor() { stop(); }

std::uint32_t XInputPointerMonitor::selectedEventMask() {
  return XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
         XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
}

bool XInputPointerMonitor::start(Executor& main, Filter filter, Handler handler) {
  stop();
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
    log::line("Pointer monitor: unavailable under Wayland");
    return false;
  }
  impl_->filter = std::move(filter);
  impl_->leftDown = false;
  impl_->queue = std::make_unique<PointerEventQueue>(main, std::move(handler));
  impl_->reader = std::make_unique<XcbEventThread>();

  // Unset when the extension is missing or older than 2.1, where raw events stop at grabs.
  auto selected = std::make_shared<bool>(false);
  auto running = std::make_shared<std::promise<bool>>();
  auto answer = running->get_future();
  Impl* impl = impl_.get();
  impl_->reader->start(
      [impl, selected](XcbConnection& x) {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x.conn(), &xcb_input_id);
        if (!ext || !ext->present) return;
        Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(x.conn(), xcb_input_xi_query_version(x.conn(), 2, 1), nullptr));
        if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
          return;
        impl->opcode = ext->major_opcode;
        impl->origin = x.primaryOrigin();
        struct {
          xcb_input_event_mask_t head;
          std::uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, selectedEventMask()};
        xcb_input_xi_select_events(x.conn(), x.root(), 1, &mask.head);
        *selected = true;
      },
      [impl](XcbConnection& x, const xcb_generic_event_t& ev) {
        impl->read(x, ev);
        return false;
      },
      [] {}, [running, selected](bool connected) { running->set_value(connected && *selected); });

  if (answer.get()) return true;
  log::line("Pointer monitor: unavailable, no X display with XInput 2.1 or later");
  stop();
  return false;
}

void XInputPointerMonitor::stop() {
  if (impl_->queue) impl_->queue->close();
  impl_->reader.reset();
  impl_->queue.reset();
  impl_->filter = nullptr;
}

}  // namespace lw::platform::x11

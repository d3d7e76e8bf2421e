/*
 * Grabs keys on the X root window and turns their key press events into hotkey presses.
 * Registration runs on the caller's thread and fills two tables, by id and by key with modifiers;
 * the event thread looks presses up in the second and posts them to the main executor, which
 * dispatches them. A mutex guards the tables and key symbols shared by both threads. The
 * connection must be up before the thread starts, and the thread must be joined before the
 * connection closes.
 */
#include "platform/hotkeys/x11/xcb_hotkey_backend.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/executor.h"
#include "base/log.h"

namespace lw {

namespace {

constexpr std::uint8_t kBadAccess = 10;
constexpr Keysym kNumLock = 0xff7f;

// xcb allocates replies, errors and events with malloc, so they must be released with free and not
// delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// The key map has one bit per keycode: keycode 50 is byte 6, bit 2.
bool keyIsDown(const xcb_query_keymap_reply_t& keymap, xcb_keycode_t k) {
  return (keymap.keys[k / 8] & (1u << (k % 8))) != 0;
}

}  // namespace

struct XcbHotkeyBackend::Impl {
  struct Grab {
    std::vector<xcb_keycode_t> keycodes;
    std::uint16_t modifiers = 0;
    std::vector<std::uint16_t> variants;  // the lock combinations grabbed besides the modifiers
  };

  explicit Impl(Executor& e) : main(e) {}

  ~Impl() {
    // The thread sleeps in poll without a timeout, so a byte in the pipe wakes it to return. The
    // join comes before the cleanup below because the thread uses the pipe, the symbols and the
    // connection.
    if (thread.joinable()) {
      [[maybe_unused]] auto n = ::write(wake[1], "x", 1);
      thread.join();
    }
    for (int fd : wake)
      if (fd >= 0) ::close(fd);
    if (symbols) xcb_key_symbols_free(symbols);
    if (conn) xcb_disconnect(conn);
  }

  bool connect(const Options& options) {
    if (options.waylandSession) {
      log::line("⚠️ Hotkeys: global hotkeys are unavailable in a Wayland session");
      return false;
    }
    int screenNumber = 0;
    conn = xcb_connect(options.displayName ? options.displayName->c_str() : nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and that one has to be disconnected too. The
    // null conn set here is what registerHotkey and unregisterHotkey test later.
    if (xcb_connection_has_error(conn)) {
      xcb_disconnect(conn);
      conn = nullptr;
      log::line("⚠️ Hotkeys: global hotkeys are unavailable without an X display");
      return false;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // Steps to the screen that the display name selects: for ":0.1" screenNumber is 1 and the
    // iterator moves once.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    root = it.data->root;
    symbols = xcb_key_symbols_alloc(conn);
    if (symbols && ::pipe(wake) == 0) return true;
    if (symbols) xcb_key_symbols_free(symbols);
    symbols = nullptr;
    xcb_disconnect(conn);
    conn = nullptr;
    log::line("⚠️ Hotkeys: global hotkeys are unavailable: the key map could not be read");
    return false;
  }

  std::vector<xcb_keycode_t> keycodesOf(Keysym keysym) {
    std::vector<xcb_keycode_t> out;
    // One keysym can sit on several keycodes; the list ends with XCB_NO_SYMBOL.
    Owned<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
    for (auto* k = codes.get(); k && *k != XCB_NO_SYMBOL; ++k) out.push_back(*k);
    return out;
  }

  // The modifier bit that Num Lock sets, from the server's modifier map; 0 when it has none.
  std::uint16_t numLockMask() {
    auto numLock = keycodesOf(kNumLock);
    Owned<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr));
    if (!map || numLock.empty()) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    int perModifier = map->keycodes_per_modifier;
    // The map is eight rows, one per modifier bit, of perModifier keycodes each. With 2 per row, a
    // match at index 8 is row 4, so the mask is 0x10.
    for (int m = 0; m < 8; ++m)
      for (int i = 0; i < perModifier; ++i)
        for (auto k : numLock)
          if (codes[m * perModifier + i] == k) return static_cast<std::uint16_t>(1u << m);
    return 0;
  }

  HotkeyRegistration registerHotkey(Keysym keysym, std::uint32_t modifiers, HotkeyId id) {
    std::lock_guard lock(mutex);
    if (!conn) return HotkeyRegistration::unavailable;
    auto mods = static_cast<std::uint16_t>(modifiers & hotkey_modifier::all);
    // X matches the modifiers of a grab exactly, so each state of the locks needs its own grab.
    // Control with Alt is 0x0c; with Num Lock on 0x10 the grabbed masks are 0x0c, 0x0e, 0x1c and
    // 0x1e, for each keycode.
    Grab grab{keycodesOf(keysym), mods, {0, XCB_MOD_MASK_LOCK}};
    if (grab.keycodes.empty()) return HotkeyRegistration::unknownKey;
    // An id has to be unregistered before it is used again; overwriting its entry would lose the
    // keycodes needed to release the first grab.
    if (grabs.contains(id)) return HotkeyRegistration::alreadyTaken;
    for (auto k : grab.keycodes)
      if (byKey.contains({k, mods})) return HotkeyRegistration::alreadyTaken;
    // A zero mask would only repeat the two variants already listed.
    if (std::uint16_t numLock = numLockMask()) {
      grab.variants.push_back(numLock);
      grab.variants.push_back(static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK));
    }
    // Send every grab, then collect the answers; a refused one undoes the rest.
    std::vector<std::pair<xcb_keycode_t, std::uint16_t>> sent;
    std::vector<xcb_void_cookie_t> cookies;
    for (auto k : grab.keycodes)
      for (auto v : grab.variants) {
        auto m = static_cast<std::uint16_t>(mods | v);
        // The checked form hands errors to xcb_request_check below instead of the event queue.
        // Asynchronous modes keep keyboard and pointer events flowing while the grab is active.
        cookies.push_back(xcb_grab_key_checked(conn, 0, root, m, k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        sent.emplace_back(k, m);
      }
    std::optional<std::uint8_t> error;
    std::vector<std::pair<xcb_keycode_t, std::uint16_t>> held;
    // Goes on after a failure, so that held ends up with exactly the grabs to undo; the first
    // error decides the result.
    for (std::size_t i = 0; i < cookies.size(); ++i) {
      Owned<xcb_generic_error_t> e(xcb_request_check(conn, cookies[i]));
      if (e) {
        if (!error) error = e->error_code;
      } else {
        held.push_back(sent[i]);
      }
    }
    if (error) {
      ungrab(held);
      // The server answers BadAccess when another client has already grabbed the combination.
      return *error == kBadAccess ? HotkeyRegistration::alreadyTaken : HotkeyRegistration::unavailable;
    }
    // Stored without lock bits, the form in which onEvent looks a press up.
    for (auto k : grab.keycodes) byKey[{k, mods}] = id;
    grabs[id] = std::move(grab);
    return HotkeyRegistration::registered;
  }

  bool unregisterHotkey(HotkeyId id) {
    std::lock_guard lock(mutex);
    auto it = grabs.find(id);
    if (!conn || it == grabs.end()) return false;
    const Grab& g = it->second;
    std::vector<std::pair<xcb_keycode_t, std::uint16_t>> keys;
    for (auto k : g.keycodes) {
      for (auto v : g.variants) keys.emplace_back(k, static_cast<std::uint16_t>(g.modifiers | v));
      byKey.erase({k, g.modifiers});
    }
    // g refers into this entry, so the keys to release were collected before it goes.
    grabs.erase(it);
    return ungrab(keys);
  }

  // Releases the grabs and waits for the server's answer, so that the keys are free on return.
  bool ungrab(const std::vector<std::pair<xcb_keycode_t, std::uint16_t>>& keys) {
    std::vector<xcb_void_cookie_t> cookies;
    for (auto [k, m] : keys) cookies.push_back(xcb_ungrab_key_checked(conn, k, root, m));
    bool ok = true;
    for (auto cookie : cookies) {
      Owned<xcb_generic_error_t> e(xcb_request_check(conn, cookie));
      ok = ok && !e;
    }
    return ok;
  }

  ModifierSides sides() {
    ModifierSides s;
    Owned<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(conn, xcb_query_keymap(conn), nullptr));
    // Without a key map the press still goes out, with no side marked as held.
    if (!keymap) return s;
    // Taken only after the round trip to the server, to guard the key symbols that keycodesOf
    // reads.
    std::lock_guard lock(mutex);
    auto held = [&](Keysym keysym) {
      for (auto k : keycodesOf(keysym))
        if (keyIsDown(*keymap, k)) return true;
      return false;
    };
    s.leftSuper = held(0xffeb);
    s.rightSuper = held(0xffec);
    s.leftAlt = held(0xffe9);
    s.rightAlt = held(0xffea);
    s.leftControl = held(0xffe3);
    s.rightControl = held(0xffe4);
    s.leftShift = held(0xffe1);
    s.rightShift = held(0xffe2);
    return s;
  }

  void onEvent(xcb_generic_event_t* ev, const std::weak_ptr<Impl>& self) {
    // The top bit only marks events sent by a client through SendEvent; without it the type
    // compares directly.
    auto type = ev->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) lastRelease.reset();
    switch (type) {
      case XCB_KEY_PRESS: {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
        // A key held down repeats as a release and a press with one timestamp: the first press
        // counts only.
        bool repeat = lastRelease && lastRelease->first == key->detail && lastRelease->second == key->time;
        lastRelease.reset();
        if (repeat) return;
        std::optional<HotkeyId> id;
        {
          std::lock_guard lock(mutex);
          // The event state may include locks: 0x1c, Control and Alt with Num Lock on 0x10, is
          // masked to 0x0c and finds the stored key.
          auto it = byKey.find({key->detail, static_cast<std::uint16_t>(key->state & hotkey_modifier::all)});
          if (it != byKey.end()) id = it->second;
        }
        if (!id) return;
        // The lock above has ended by now: sides() takes the same mutex, which is not recursive.
        HotkeyPress press{*id, sides()};
        // The weak reference lets a press still queued when the backend goes away be dropped
        // instead of keeping Impl alive.
        main.post([self, press] {
          if (auto impl = self.lock(); impl && impl->owner) impl->owner->dispatch(press);
        });
        return;
      }
      case XCB_KEY_RELEASE: {
        auto* key = reinterpret_cast<xcb_key_release_event_t*>(ev);
        // Compared with the next press: after a release of keycode 38 at time 5000, a press of 38
        // at 5000 is a repeat, while one at 5120 counts.
        lastRelease = {key->detail, key->time};
        return;
      }
      case XCB_MAPPING_NOTIFY: {
        std::lock_guard lock(mutex);
        xcb_refresh_keyboard_mapping(symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(ev));
        return;
      }
      default:
        return;
    }
  }

  // The thread gets only a weak pointer for its posted tasks. A shared one would keep Impl alive,
  // and the destructor that ends the thread would never run.
  void start(const std::shared_ptr<Impl>& self) {
    std::weak_ptr<Impl> weak = self;
    thread = std::thread([this, weak] {
      pollfd fds[2] = {{xcb_get_file_descriptor(conn), POLLIN, 0}, {wake[0], POLLIN, 0}};
      for (;;) {
        // A failed poll, such as one interrupted by a signal, is simply tried again.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        // One wake-up can stand for several events, so the queue is emptied before polling again.
        while (auto* ev = xcb_poll_for_event(conn)) {
          Owned<xcb_generic_event_t> owned(ev);
          onEvent(ev, weak);
        }
        // A lost connection ends the thread; its descriptor would otherwise keep poll returning at
        // once.
        if (xcb_connection_has_error(conn)) return;
      }
    });
  }

  Executor& main;
  XcbHotkeyBackend* owner = nullptr;  // cleared first when the backend goes
  xcb_connection_t* conn = nullptr;
  xcb_window_t root = 0;
  xcb_key_symbols_t* symbols = nullptr;
  std::mutex mutex;  // guards the key symbols and the grab tables
  std::map<HotkeyId, Grab> grabs;
  std::map<std::pair<xcb_keycode_t, std::uint16_t>, HotkeyId> byKey;
  std::thread thread;
  int wake[2] = {-1, -1};
  std::optional<std::pair<xcb_keycode_t, xcb_timestamp_t>> lastRelease;  // when it was the last event
};

XcbHotkeyBackend::Options XcbHotkeyBackend::Options::fromEnvironment() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty WAYLAND_DISPLAY counts as unset. The absent display name leaves the choice to
  // xcb_connect.
  return {std::nullopt, wayland && *wayland};
}

XcbHotkeyBackend::XcbHotkeyBackend(Executor& main, Options options) : impl_(std::make_shared<Impl>(main)) {
  // On failure no thread is started and owner stays null, which available() reports as false.
  if (!impl_->connect(options)) return;
  impl_->owner = this;
  impl_->start(impl_);
}

// A posted press that still finds Impl alive sees the null owner and does not dispatch into a
// backend being destroyed.
XcbHotkeyBackend::~XcbHotkeyBackend() { impl_->owner = nullptr; }

bool XcbHotkeyBackend::available() const { return impl_->owner != nullptr; }

HotkeyRegistration XcbHotkeyBackend::registerHotkey(Keysym keysym, std::uint32_t modifiers, HotkeyId id) {
  return impl_->registerHotkey(keysym, modifiers, id);
}

bool XcbHotkeyBackend::unregisterHotkey(HotkeyId id) { return impl_->unregisterHotkey(id); }

}  // namespace lw

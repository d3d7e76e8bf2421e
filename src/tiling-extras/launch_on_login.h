#pragma once
// The tiling engine's launch-at-login switch: the application's one login item (the autostart
// entry), read and set. Failures are only logged; the next read shows the real state.

namespace lw {

namespace platform {
class LoginItem;
}

class LaunchOnLogin {
 public:
  explicit LaunchOnLogin(platform::LoginItem& item) : item_(item) {}

  bool isEnabled() const;
  // On while already on writes the entry again in place: removing it first would lose it when the
  // new write fails.
  void setEnabled(bool enabled);

 private:
  platform::LoginItem& item_;
};

}  // namespace lw

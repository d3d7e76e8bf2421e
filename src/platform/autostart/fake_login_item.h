#pragma once
// A login item held in memory; tests make its writes fail with `failWith`.

#include <optional>
#include <string>
#include <vector>

#include "platform/autostart/login_item.h"

namespace lw::platform {

class FakeLoginItem final : public LoginItem {
 public:
  bool isEnabled() const override { return enabled; }
  Result<void> setEnabled(bool on) override {
    requests.push_back(on);
    if (failWith) return Error{*failWith};
    enabled = on;
    return {};
  }

  bool enabled = false;
  std::optional<std::string> failWith;
  std::vector<bool> requests;
};

}  // namespace lw::platform

#pragma once
// Monitors through XRandR (1.5 monitors, so monitors defined on one output count on their own).

#include <memory>

#include "platform/displays/display_source.h"

namespace lw::platform::x11 {

class XcbConnection;

class RandrDisplaySource final : public DisplaySource {
 public:
  RandrDisplaySource();
  explicit RandrDisplaySource(std::shared_ptr<XcbConnection> connection);
  ~RandrDisplaySource() override;

  std::vector<Display> displays() const override;
  Subscription observeChanges(std::function<void()> callback) override;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lw::platform::x11

#pragma once
// An appearance backend that records what the application was set to and lets tests change the
// system's scheme.

#include "ui/settings/appearance_manager.h"

namespace lw::testing {

class RecordingAppearanceBackend final : public AppearanceBackend {
 public:
  void setApplicationAppearance(std::optional<ColorScheme> scheme) override {
    applied.push_back(scheme);
    appearance = scheme;
  }
  ColorScheme effectiveScheme() const override { return appearance.value_or(system); }
  Subscription observeSystemChanges(std::function<void()> callback) override {
    return changes.add(std::move(callback));
  }
  void switchSystem(ColorScheme scheme) {
    system = scheme;
    changes.notify();
  }

  ColorScheme system = ColorScheme::light;
  std::optional<ColorScheme> appearance;
  std::vector<std::optional<ColorScheme>> applied;
  ObserverList<> changes;
};

}  // namespace lw::testing

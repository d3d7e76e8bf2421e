#pragma once
// The closing page of a what's-new entry: the "Done" animation ("sparkles" in its place under
// reduce motion), a closing message, and the call to action when the entry has one. A press
// reports its click type, runs the action, then dismisses.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "onboarding/whatsnew/whats_new_environment.h"
#include "ui/main/whats_new_catalogue.h"

namespace lw {

class VectorAnimationView;

class GetStartedSlide final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kAnimationName = "Done";

  GetStartedSlide(std::string version, std::optional<GetStartedAction> action,
                  std::function<void(const std::string&)> onCTATapped, std::function<void()> onDismiss,
                  const WhatsNewEnvironment& environment, QWidget* parent = nullptr);

  VectorAnimationView* animation() const { return animation_; }
  void handleCTATap();

 private:
  std::optional<GetStartedAction> action_;
  std::function<void(const std::string&)> onCTATapped_;
  std::function<void()> onDismiss_;
  const WhatsNewEnvironment& environment_;
  VectorAnimationView* animation_ = nullptr;
};

}  // namespace lw

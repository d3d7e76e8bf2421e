#pragma once
// What frames the onboarding's steps: the row of step dots at the top and the bar with Skip, Back
// and Continue or Start at the bottom. The flow owns the step; these draw it and ask for changes.

#include <QWidget>
#include <functional>

class QPushButton;
class QVariantAnimation;

namespace lw {

// One dot a step; the steps reached so far in the accent colour, the current one a little larger.
class ProgressDotsView final : public QWidget {
  Q_OBJECT

 public:
  ProgressDotsView(int currentStep, int totalSteps, QWidget* parent = nullptr);

  int currentStep() const { return current_; }
  int totalSteps() const { return total_; }
  void setCurrentStep(int step);

  bool isDotReached(int index) const { return index <= current_; }
  // The scale the dot settles at.
  double dotScale(int index) const { return index == current_ ? 1.15 : 1.0; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int current_;
  int previous_;
  int total_;
  double progress_ = 1.0;  // of the move from `previous_` to `current_`
  QVariantAnimation* animation_;
};

class NavigationBar final : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(int)> setCurrentStep;  // Back and Continue: one step either way
    std::function<void()> onFinish;           // the primary button on the last step
    std::function<void()> onSkip;
  };

  NavigationBar(int totalSteps, Actions actions, QWidget* parent = nullptr);

  void setState(int currentStep, bool canProceed, bool isBusy);

  QPushButton* skipButton() const { return skip_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* primaryButton() const { return primary_; }

  // What Return does: the primary button's action, only while it may act.
  bool triggerPrimary();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void primaryPressed();
  void updateSpinner();

  int total_;
  Actions actions_;
  int current_ = 0;
  bool busy_ = false;
  QPushButton* skip_;
  QPushButton* back_;
  QPushButton* primary_;
  QVariantAnimation* spinner_;
};

}  // namespace lw

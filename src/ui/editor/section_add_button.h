#pragma once
// The compact "+ Add" of a section header: a 72 × 30 tinted box, all of it clickable, drawn at
// half opacity while disabled. The section decides what it does and when it is disabled.

#include <QAbstractButton>
#include <functional>

namespace lw {

class SectionAddButton final : public QAbstractButton {
  Q_OBJECT

 public:
  SectionAddButton(std::function<void()> action, bool isDisabled, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {72, 30}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lw

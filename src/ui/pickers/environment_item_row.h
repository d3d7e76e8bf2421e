#pragma once
// One entry of a catalogue sheet as a single button: the kind's symbol in a tinted circle, the
// name over its description, the kind badge and "Add". The whole box takes the click; hovering
// lights the box and the badge.

#include <QAbstractButton>
#include <functional>

#include "ui/pickers/environment_picker_model.h"

class QFrame;
class QVariantAnimation;

namespace lw {

class EnvironmentItemRow final : public QAbstractButton {
  Q_OBJECT
 public:
  EnvironmentItemRow(EnvironmentItem item, std::function<void()> onSelect, QWidget* parent = nullptr);

  const EnvironmentItem& item() const { return item_; }
  bool isHovered() const { return isHovered_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);
  void applyHover(qreal amount);

  EnvironmentItem item_;
  bool isHovered_ = false;
  qreal hover_ = 0;  // 0 resting .. 1 hovered, eased
  QFrame* badge_;
  QVariantAnimation* animation_;
};

// The standard named colour of a kind badge.
QColor environmentKindColor(AppOptionType type);

}  // namespace lw

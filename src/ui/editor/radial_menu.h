#pragma once
// The window-arrangement chooser: a chip showing the current arrangement, and a popup with the
// nine screen positions as a 3 × 3 grid on a dimmed square. The rules live in RadialMenuModel.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <array>

#include "ui/editor/chip_button.h"
#include "ui/editor/radial_menu_model.h"

namespace lw {

// The drawn glyph of an arrangement.
class WindowArrangementIcon final : public QWidget {
  Q_OBJECT
 public:
  WindowArrangementIcon(WindowArrangement arrangement, QColor color, QSize size, QWidget* parent = nullptr);
  void setArrangement(WindowArrangement arrangement, QColor color);
  WindowArrangement arrangement() const { return arrangement_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WindowArrangement arrangement_;
  QColor color_;
};

// One cell of the grid.
class RadialMenuButton final : public QAbstractButton {
  Q_OBJECT
 public:
  RadialMenuButton(WindowArrangement arrangement, bool isSelected, QWidget* parent = nullptr);
  WindowArrangement arrangement() const { return arrangement_; }
  bool isSelected() const { return selected_; }
  bool isHovered() const { return hovered_; }
  QSize sizeHint() const override { return {80, 80}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  WindowArrangement arrangement_;
  bool selected_;
  bool hovered_ = false;
};

// The popup: 280 × 280, the grid centred on a dim layer; a click on the dim layer closes it.
class RadialMenuView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSide = 280;
  static constexpr int kCell = 80;

  RadialMenuView(RadialMenuModel& model, std::function<void()> chosen, QWidget* parent);
  const std::array<RadialMenuButton*, 9>& cells() const { return cells_; }
  // Where the grid and its background sit.
  QRect gridRect() const;
  std::function<void()> onClosed;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  RadialMenuModel& model_;
  std::array<RadialMenuButton*, 9> cells_{};
};

class RadialMenuTriggerButton final : public ChipButton {
  Q_OBJECT
 public:
  RadialMenuTriggerButton(Binding<WindowArrangement> selectedArrangement,
                          std::function<void(WindowArrangement)> onArrangementSelected, QWidget* parent = nullptr);
  ~RadialMenuTriggerButton() override;

  // Draws the chip again from the owner's field.
  void reevaluate();
  const RadialMenuModel& model() const { return model_; }
  RadialMenuView* popup() const { return popup_; }

 private:
  void open();

  RadialMenuModel model_;
  QPointer<RadialMenuView> popup_;
};

}  // namespace lw

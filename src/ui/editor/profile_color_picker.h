#pragma once
// The workspace's colour as a round swatch; a click opens a popup grid of every workspace colour,
// and a choice is written through the binding before the popup closes. The picker keeps no colour
// of its own: the swatch always draws the bound value.

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <functional>
#include <vector>

#include "model/arrangement.h"
#include "ui/editor/binding.h"
#include "ui/editor/editor_section.h"

namespace lw {

// A 20-point circle of one colour with an outline in the text colour.
class ColorSwatchButton final : public QAbstractButton {
  Q_OBJECT

 public:
  ColorSwatchButton(std::function<QColor()> fill, QSize cell, QWidget* parent = nullptr);
  void setOutline(qreal opacity, qreal width);
  QSize sizeHint() const override { return cell_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<QColor()> fill_;
  QSize cell_;
  qreal outlineOpacity_ = 0.3;
  qreal outlineWidth_ = 1;
};

class ProfileColorPopover final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 28;
  static constexpr int kSpacing = 8;

  // A `Qt::Popup` frame; `onSelection` runs after the chosen colour has been written.
  ProfileColorPopover(Binding<ProfileColor> selectedColor, std::function<void()> onSelection, int columns,
                      QWidget* parent = nullptr);

  // In the declared order of the colours.
  const std::vector<ColorSwatchButton*>& swatches() const { return swatches_; }

 private:
  void choose(ProfileColor color);

  Binding<ProfileColor> selectedColor_;
  std::function<void()> onSelection_;
  std::vector<ColorSwatchButton*> swatches_;
};

class ProfileColorPicker final : public BoundView {
  Q_OBJECT

 public:
  static constexpr int kColumns = 6;

  explicit ProfileColorPicker(Binding<ProfileColor> selectedColor, QWidget* parent = nullptr);

  void refresh() override;
  ColorSwatchButton* swatch() const { return swatch_; }
  // The open popup, if any.
  ProfileColorPopover* popover() const { return popover_; }

 private:
  void showPopover();

  Binding<ProfileColor> selectedColor_;
  ColorSwatchButton* swatch_;
  QPointer<ProfileColorPopover> popover_;
};

}  // namespace lw

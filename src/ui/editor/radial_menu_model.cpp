/*
 * Works out the rectangle an arrangement fills in its glyph and carries out a pressed cell: the
 * new value is computed, stored through the binding, reported, and the chooser is then marked
 * closed.
 */
#include "ui/editor/radial_menu_model.h"

namespace lw {

std::optional<Rect> arrangementRegion(WindowArrangement arrangement, double w, double h) {
  const double hw = w / 2, hh = h / 2;
  switch (arrangement) {
    case WindowArrangement::leftHalf:
      return Rect(0, 0, hw, h);
    case WindowArrangement::rightHalf:
      return Rect(hw, 0, hw, h);
    case WindowArrangement::topHalf:
      return Rect(0, 0, w, hh);
    case WindowArrangement::bottomHalf:
      return Rect(0, hh, w, hh);
    case WindowArrangement::topLeft:
      return Rect(0, 0, hw, hh);
    case WindowArrangement::topRight:
      return Rect(hw, 0, hw, hh);
    case WindowArrangement::bottomLeft:
      return Rect(0, hh, hw, hh);
    case WindowArrangement::bottomRight:
      return Rect(hw, hh, hw, hh);
    case WindowArrangement::fullscreen:
      return Rect(0, 0, w, h);
    case WindowArrangement::center:
      // The margin is a fixed 4 on each side, not a share of the frame: 40 × 30 gives 32 × 22 at
      // (4, 4), so both sides must exceed 8.
      return Rect(4, 4, w - 8, h - 8);
    case WindowArrangement::none:
      return std::nullopt;
  }
  return std::nullopt;
}

RadialMenuModel::RadialMenuModel(Binding<WindowArrangement> selectedArrangement,
                                 std::function<void(WindowArrangement)> onArrangementSelected)
    : selected_(std::move(selectedArrangement)), onArrangementSelected_(std::move(onArrangementSelected)) {}

void RadialMenuModel::choose(WindowArrangement cell) {
  // Worked out before the write, since it depends on the old selection.
  const WindowArrangement value = choiceFor(selected_.get(), cell);
  selected_.set(value);
  if (onArrangementSelected_) onArrangementSelected_(value);
  presented_ = false;
}

}  // namespace lw

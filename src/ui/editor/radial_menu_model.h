#pragma once
// The window-arrangement chooser's rules, Qt-free: the nine cells in their screen places, the
// region each arrangement covers in its glyph, and what a pressed cell or a click on the dim
// layer does.

#include <array>
#include <functional>
#include <optional>

#include "base/geometry.h"
#include "model/arrangement.h"
#include "ui/editor/binding.h"

namespace lw {

// Row by row, as the arrangements sit on a screen; full screen has no cell.
inline constexpr std::array<WindowArrangement, 9> kRadialMenuArrangements{
    WindowArrangement::topLeft,    WindowArrangement::topHalf,    WindowArrangement::topRight,
    WindowArrangement::leftHalf,   WindowArrangement::center,     WindowArrangement::rightHalf,
    WindowArrangement::bottomLeft, WindowArrangement::bottomHalf, WindowArrangement::bottomRight,
};

// The filled part of an arrangement's glyph in a w × h frame (top-left origin); none for `none`.
std::optional<Rect> arrangementRegion(WindowArrangement arrangement, double w, double h);

class RadialMenuModel {
 public:
  RadialMenuModel(Binding<WindowArrangement> selectedArrangement,
                  std::function<void(WindowArrangement)> onArrangementSelected);

  WindowArrangement selectedArrangement() const { return selected_.get(); }
  bool isSelected(WindowArrangement cell) const { return selected_.get() == cell; }
  bool isPresented() const { return presented_; }

  void open() { presented_ = true; }
  // Pressing the current arrangement clears it; the binding is set, then the owner is told, then
  // the chooser closes.
  void choose(WindowArrangement cell);
  // The dim layer and the platform's own dismissal close the chooser with nothing chosen.
  void dismiss() { presented_ = false; }

  static WindowArrangement choiceFor(WindowArrangement current, WindowArrangement cell) {
    return cell == current ? WindowArrangement::none : cell;
  }

 private:
  Binding<WindowArrangement> selected_;
  std::function<void(WindowArrangement)> onArrangementSelected_;
  bool presented_ = false;
};

}  // namespace lw

#pragma once
// Internal: how each calculation family fills the factory's table, and the helpers they share.

#include <map>
#include <memory>

#include "geometry/window_calculation.h"

namespace lw::calc {

using Table = std::map<WindowAction, std::shared_ptr<const WindowCalculation>>;

void addHalvesAndQuarters(Table& table, const Defaults& defaults);
void addWholeScreen(Table& table, const Defaults& defaults);

// Rounds to the nearest integer, halves away from zero.
inline double nearest(double v) { return std::round(v); }

// A window of the given size centred in the visible frame; maximize when it fits neither way.
CalculatedRect centringRect(const Size& window, const Rect& visible);

}  // namespace lw::calc

#pragma once
// The actions in the order the shortcut lists and exported files use (82 actions).

#include <span>

#include "geometry/window_action.h"

namespace lw {

std::span<const WindowAction> orderedWindowActions();

}  // namespace lw

#pragma once
// The reordering rules of a window's URL rows, Qt-free: what a dragged row carries, which row a
// dropped text names, and the move it makes in the bound list.

#include <optional>
#include <string>
#include <string_view>

#include "ui/pickers/editor_picker_views.h"

namespace lw::DraggableURLRow {

// "scope|index" for a scoped row, the index alone otherwise, both in decimal.
std::string dragPayload(const EditorPickerViews::DraggableURLRowArgs& row);

// The dragged row's index when the payload is one of this row's list: "|" splits it, every piece is
// a plain decimal number, and the scope (or its absence) matches this row's.
std::optional<int> sourceIndex(const EditorPickerViews::DraggableURLRowArgs& row, std::string_view payload);

// Puts the URL at `source` right before this row: the list is written without it, then with it
// in its new place, and `onMoveCompleted` runs. Indices that no longer fit the list write nothing.
void moveURL(const EditorPickerViews::DraggableURLRowArgs& row, int source);

}  // namespace lw::DraggableURLRow

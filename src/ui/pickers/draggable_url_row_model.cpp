/*
 * Encodes a dragged row as text, checks that text against the row it lands on, and applies the
 * reorder to the bound list. A drop goes through dragPayload() on the dragged row, sourceIndex()
 * on the target row, then moveURL() with the index that came back. Whether that index still fits
 * the list is checked only in the last step.
 */
#include "ui/pickers/draggable_url_row_model.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace lw::DraggableURLRow {

namespace {

// Empty pieces are kept, so "3|" gives "3" and "", and the callers' count check still notices the
// bar.
std::vector<std::string_view> splitAtBars(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const auto bar = text.find('|');
    pieces.push_back(text.substr(0, bar));
    if (bar == std::string_view::npos) return pieces;
    text.remove_prefix(bar + 1);
  }
}

// Digits only: no sign, no blanks, nothing after.
std::optional<int> decimal(std::string_view piece) {
  if (piece.empty()) return std::nullopt;
  for (char c : piece)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // Digits that overflow an int end here as no value.
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string dragPayload(const EditorPickerViews::DraggableURLRowArgs& row) {
  if (row.dragScope) return std::to_string(*row.dragScope) + "|" + std::to_string(row.index);
  return std::to_string(row.index);
}

std::optional<int> sourceIndex(const EditorPickerViews::DraggableURLRowArgs& row, std::string_view payload) {
  const auto pieces = splitAtBars(payload);
  if (row.dragScope) {
    if (pieces.size() != 2) return std::nullopt;
    const auto scope = decimal(pieces[0]);
    if (!scope || *scope != *row.dragScope) return std::nullopt;
    return decimal(pieces[1]);
  }
  if (pieces.size() != 1) return std::nullopt;
  return decimal(pieces[0]);
}

void moveURL(const EditorPickerViews::DraggableURLRowArgs& row, int source) {
  std::vector<std::string> urls = row.urls();
  const auto count = static_cast<int>(urls.size());
  if (source < 0 || source >= count) return;
  const int destination = row.index;
  if (destination < 0 || destination > count) return;
  std::string moved = urls[static_cast<std::size_t>(source)];
  urls.erase(urls.begin() + source);
  row.urls.set(urls);
  // Erasing shifts the later rows down by one. With a, b, c, d, source 0 and row 2 insert at 1,
  // giving b, a, c, d; source 3 and row 1 also insert at 1, giving a, d, b, c.
  const int insertion = source < destination ? destination - 1 : destination;
  urls = row.urls();
  // Should the owner have changed the list on the first write, the URL goes at its end, never lost.
  urls.insert(urls.begin() + std::min(insertion, static_cast<int>(urls.size())), std::move(moved));
  row.urls.set(urls);
  if (row.onMoveCompleted) row.onMoveCompleted();
}

}  // namespace lw::DraggableURLRow

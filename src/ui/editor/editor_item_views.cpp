/*
 * Creates the browser card and the quick link row behind BoundView pointers, so callers need not
 * include the concrete classes.
 */
#include "ui/editor/editor_item_views.h"

#include "ui/editor/browser_group_card.h"
#include "ui/editor/quick_link_row.h"

namespace lw::EditorItemViews {

BoundView* browserGroupCard(BrowserGroupCardArgs args, QWidget* parent) {
  return new BrowserGroupCard(std::move(args), parent);
}

BoundView* quickLinkRow(QuickLinkRowArgs args, QWidget* parent) { return new QuickLinkRow(std::move(args), parent); }

}  // namespace lw::EditorItemViews

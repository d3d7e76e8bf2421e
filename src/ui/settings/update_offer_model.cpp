/*
 * Ends an update offer, opening its download page first when asked, and reports the closing once.
 */
#include "ui/settings/update_offer_model.h"

namespace lw {

void UpdateOfferModel::openDownloadPage() {
  if (deps_.item.downloadPage && deps_.openURL) deps_.openURL(*deps_.item.downloadPage);
  close();
}

void UpdateOfferModel::close() {
  if (closed_) return;
  closed_ = true;
  if (deps_.closed) deps_.closed();
}

}  // namespace lw

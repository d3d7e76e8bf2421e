#include "ui/pickers/deeplink_picker_presenter.h"

#include "base/log.h"

namespace lw {

void DeeplinkPickerPresenter::present(Args args, QWidget*) {
  log::event("\u2139\uFE0F", "EDITOR", "the deeplink picker is not available in this build yet");
  if (args.onClosed) args.onClosed();
}

}  // namespace lw

/*
 * Opens the picker sheet over a parent window with the services given to setServices(). Those must
 * be set before present(), which otherwise builds no sheet, logs the request and calls onClosed at
 * once.
 */
#include "ui/pickers/deeplink_picker_presenter.h"

#include "base/log.h"
#include "ui/pickers/deeplink_picker_view.h"

namespace lw {

namespace {

std::shared_ptr<const DeeplinkPickerPresenter::Services>& installedServices() {
  static std::shared_ptr<const DeeplinkPickerPresenter::Services> services;
  return services;
}

}  // namespace

void DeeplinkPickerPresenter::setServices(std::shared_ptr<const Services> services) {
  installedServices() = std::move(services);
}

void DeeplinkPickerPresenter::present(Args args, QWidget* parent) {
  auto services = installedServices();
  if (!services) {
    log::event("\u2139\uFE0F", "EDITOR", "the deeplink picker has no launcher in this process");
    if (args.onClosed) args.onClosed();
    return;
  }
  auto* sheet = new DeeplinkPickerView(std::move(args.profileApps), std::move(args.onSave), std::move(args.onAddApp),
                                       *services, parent);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  // The signal follows accept and reject alike, so onClosed is called whether the user saved or
  // cancelled; an empty one is skipped.
  QObject::connect(sheet, &QDialog::finished, sheet, [onClosed = std::move(args.onClosed)] {
    if (onClosed) onClosed();
  });
  sheet->open();
}

}  // namespace lw

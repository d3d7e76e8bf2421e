/*
 * Keeps the credential rows in step with the bound list and opens the item picker from its own
 * button or when the bound request flag turns on. Deleting and pasting in a row go through the
 * model, which writes the list, and then through refresh. The model's showing flag is set before
 * the picker is presented and cleared by the closing callback, which refreshes again.
 */
#include "ui/pickers/environment_picker.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/pickers/editor_picker_views.h"
#include "ui/pickers/environment_list_picker_view.h"

namespace lw {

// credentials is copied into credentials_ before it is moved into the model; this relies on
// credentials_ being declared first.
EnvironmentPicker::EnvironmentPicker(Binding<std::vector<AppOption>> credentials, Binding<bool> addRequest,
                                     bool showsAddButton, CredentialRow::Services services, QWidget* parent)
    : BoundView(parent),
      credentials_(credentials),
      model_(std::move(credentials), std::move(addRequest)),
      services_(std::move(services)) {
  setObjectName("environmentPicker");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  if (showsAddButton) {
    auto* addRow = new QHBoxLayout;
    addRow->addStretch(1);
    addRow->addWidget(EditorPickerViews::sectionAddButton([this] { openItemPicker(); }, false, this));
    column->addLayout(addRow);
  }
  empty_ = sectionEmptyState("key.badge.plus", tr("No environment items added"),
                             tr("Add credentials, files, or environment variables"), this);
  column->addWidget(empty_);
  list_ = new QVBoxLayout;
  list_->setSpacing(8);
  column->addLayout(list_);
  rows_ = std::make_unique<KeyedRows>(list_);
  refresh();
}

EnvironmentPicker::~EnvironmentPicker() = default;

void EnvironmentPicker::showEvent(QShowEvent* event) {
  BoundView::showEvent(event);
  // Runs on every show, but the model acts only on the first. Until then it takes no add request,
  // so the refresh in the constructor cannot open a picker.
  model_.appeared();
}

void EnvironmentPicker::refresh() {
  const std::vector<AppOption> items = credentials_();
  // One row per id: a row edits the first item with its id.
  std::vector<Uuid> ids;
  // Repeated ids are dropped and the first position kept: a, b, a gives rows for a and b.
  for (const AppOption& item : items)
    if (std::find(ids.begin(), ids.end(), item.id) == ids.end()) ids.push_back(item.id);
  rows_->sync(ids, [this](const Uuid& id, int) -> BoundView* {
    auto* row = new CredentialRow(
        elementBinding(credentials_, id),
        [this, id] {
          model_.deleteItem(id);
          refresh();
        },
        [this](const std::vector<AppOption>& pasted) {
          model_.appendPastedItems(pasted);
          refresh();
        },
        services_, this);
    return row;
  });
  empty_->setVisible(items.empty());
  // takeAddRequest has already set the showing flag, so the sheet is presented directly;
  // openItemPicker would see the flag and return.
  if (model_.takeAddRequest()) presentItemPickerSheet();
}

std::vector<CredentialRow*> EnvironmentPicker::rows() const {
  std::vector<CredentialRow*> out;
  // The cast holds because the factory passed to sync in refresh makes nothing but CredentialRow.
  for (BoundView* row : rows_->rows()) out.push_back(static_cast<CredentialRow*>(row));
  return out;
}

void EnvironmentPicker::openItemPicker() {
  if (model_.showingEnvironmentPicker()) return;
  model_.setShowingEnvironmentPicker(true);
  presentItemPickerSheet();
}

void EnvironmentPicker::presentItemPickerSheet() {
  // The section may be destroyed while the picker is open; the guarded pointer then turns the
  // closing callback into a no-op.
  QPointer<EnvironmentPicker> self(this);
  present_(this, credentials_, [self] {
    if (!self) return;
    self->model_.setShowingEnvironmentPicker(false);
    self->refresh();
  });
}

void EnvironmentPicker::presentItemPicker(QWidget* parent, Binding<std::vector<AppOption>> credentials,
                                          std::function<void()> onClosed) {
  presentEnvironmentListPicker(parent, std::move(credentials), std::move(onClosed));
}

}  // namespace lw

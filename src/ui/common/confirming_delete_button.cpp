/*
 * Asks for confirmation in a message box on each click and runs the stored action only if the
 * delete button was the one pressed. The box opens without blocking, so the answer arrives later
 * through buttonClicked.
 */
#include "ui/common/confirming_delete_button.h"

#include <QMessageBox>

namespace lw {

ConfirmingDeleteButton::ConfirmingDeleteButton(QString title, QString message, std::function<void()> action,
                                               QWidget* parent)
    : QPushButton(parent), title_(std::move(title)), message_(std::move(message)), action_(std::move(action)) {
  connect(this, &QPushButton::clicked, this, &ConfirmingDeleteButton::presentConfirmation);
}

void ConfirmingDeleteButton::presentConfirmation() {
  // The QPointer turns null when the closed box deletes itself, which lets the next click ask
  // again.
  if (confirmation_) return;
  auto* box = new QMessageBox(QMessageBox::Warning, title_, message_, QMessageBox::NoButton, window());
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* remove = box->addButton(tr("Delete"), QMessageBox::DestructiveRole);
  // With cancel as the default, pressing Enter straight away deletes nothing.
  box->setDefaultButton(box->addButton(tr("Cancel"), QMessageBox::RejectRole));
  connect(box, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* clicked) {
    if (clicked == remove && action_) action_();
  });
  confirmation_ = box;
  box->open();
}

}  // namespace lw

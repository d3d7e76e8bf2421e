#pragma once
// A button that asks before it deletes: an alert with the given title and message, "Delete"
// (destructive) runs the action, "Cancel" does nothing. It adds no look of its own.

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <functional>

namespace lw {

class ConfirmingDeleteButton final : public QPushButton {
  Q_OBJECT
 public:
  ConfirmingDeleteButton(QString title, QString message, std::function<void()> action, QWidget* parent = nullptr);
  // For the next confirmation.
  void setMessage(QString message) { message_ = std::move(message); }
  // The open confirmation, if any.
  QMessageBox* confirmation() const { return confirmation_; }

 private:
  void presentConfirmation();

  QString title_;
  QString message_;
  std::function<void()> action_;
  QPointer<QMessageBox> confirmation_;
};

}  // namespace lw

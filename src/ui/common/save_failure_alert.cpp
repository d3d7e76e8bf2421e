/*
 * Opens a warning box that carries the save result's message as its detail text.
 */
#include "ui/common/save_failure_alert.h"

#include <QMessageBox>

namespace lw {

void showSaveFailureAlert(QWidget* parent, const QString& whatWasNotSaved, const SaveResult& saved) {
  auto* alert = new QMessageBox(QMessageBox::Warning, QMessageBox::tr("Workspace Not Saved"), whatWasNotSaved,
                                QMessageBox::Ok, parent);
  alert->setObjectName("workspaceNotSavedAlert");
  alert->setInformativeText(QString::fromStdString(saved.message()));
  // open() returns before the user answers, so the box lives on the heap and frees itself once
  // closed.
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->open();
}

}  // namespace lw

#pragma once
// The alert a view shows where the user acted when the change did not reach the disk: what was not
// saved, then the folder and the reason.

#include <QString>

#include "store/save_result.h"

class QWidget;

namespace lw {

// Not modal: work goes on, and the next change tries again. Named "workspaceNotSavedAlert".
void showSaveFailureAlert(QWidget* parent, const QString& whatWasNotSaved, const SaveResult& saved);

}  // namespace lw

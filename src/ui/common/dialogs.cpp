#include "ui/common/dialogs.h"

#include <QFileDialog>

namespace lw {

std::optional<std::string> QtDialogs::chooseFolder(QWidget* parent) {
  QFileDialog panel(parent, QFileDialog::tr("Choose Folder"));
  panel.setLabelText(QFileDialog::LookIn, QFileDialog::tr("Select a folder to add to quick access"));
  panel.setFileMode(QFileDialog::Directory);
  panel.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
  if (panel.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = panel.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front().toStdString();
}

}  // namespace lw

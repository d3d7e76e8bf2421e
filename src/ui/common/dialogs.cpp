/*
 * Answers the views' questions with modal dialogs that block until the user is done. The path
 * choosers build a QFileDialog and end in run, which reduces the outcome to one path or no value;
 * the application choice goes to the list picker.
 */
#include "ui/common/dialogs.h"

#include <QFileDialog>

#include "ui/pickers/app_list_picker_view.h"

namespace lw {

namespace {

// Cancelling, an empty selection and an empty first path all give no value, so a returned string
// is never empty. Just the first selected path counts.
std::optional<std::string> run(QFileDialog& panel) {
  if (panel.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = panel.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front().toStdString();
}

std::optional<std::string> runPathPanel(QWidget* parent, const PathPanel& options, QFileDialog::FileMode mode) {
  QFileDialog panel(parent, QString::fromStdString(options.title));
  panel.setFileMode(mode);
  QFileDialog::Options flags = QFileDialog::ReadOnly;
  if (mode == QFileDialog::Directory) flags |= QFileDialog::ShowDirsOnly;
  panel.setOptions(flags);
  // The hidden flag is added to the panel's present filter, since setting it alone would drop the
  // flags that list files and folders.
  if (options.showsHiddenFiles) panel.setFilter(panel.filter() | QDir::Hidden);
  return run(panel);
}

}  // namespace

std::optional<std::string> QtDialogs::chooseFolder(QWidget* parent) {
  QFileDialog panel(parent, QFileDialog::tr("Choose Folder"));
  panel.setLabelText(QFileDialog::LookIn, QFileDialog::tr("Select a folder to add to quick access"));
  panel.setFileMode(QFileDialog::Directory);
  panel.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
  return run(panel);
}

std::optional<std::string> QtDialogs::chooseFolder(QWidget* parent, const PathPanel& panel) {
  return runPathPanel(parent, panel, QFileDialog::Directory);
}

std::optional<std::string> QtDialogs::chooseFile(QWidget* parent, const PathPanel& panel) {
  return runPathPanel(parent, panel, QFileDialog::ExistingFile);
}

std::optional<ApplicationInfo> QtDialogs::chooseApplication(QWidget* parent, const std::string& itemName) {
  // The picker takes the item name first and the parent second, the reverse of this method.
  return AppListPickerView::chooseApplication(itemName, parent);
}

}  // namespace lw

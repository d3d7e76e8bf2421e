#pragma once
// The create-workspace step: the first workspace's name, its browser (installed ones only, "No
// Browser Selected" first) and the applications open right now as a checklist. Everything it shows
// and changes lives in the flow, so the choices, the scan and its icons survive Back and Continue.

#include <QWidget>
#include <string>
#include <vector>

#include "base/observers.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace lw {

class OnboardingFlow;
class StringTable;

class CreateWorkspaceStep final : public QWidget {
  Q_OBJECT

 public:
  // The flow outlives the step.
  CreateWorkspaceStep(OnboardingFlow& flow, const StringTable& strings, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QComboBox* browserPicker() const { return browser_; }
  QLabel* countLabel() const { return count_; }
  // One checkbox a listed application, in list order; two entries of one path share a checkmark.
  const std::vector<QCheckBox*>& applicationRows() const { return rows_; }
  // "scanning", "empty" or "list".
  QString shownState() const;

 private:
  void rebuildBrowsers();
  void rebuildApplications();
  void refreshSelection();

  OnboardingFlow& flow_;
  const StringTable& strings_;
  QLineEdit* name_;
  QComboBox* browser_;
  QLabel* count_;
  QStackedWidget* states_;
  QWidget* list_;
  QVBoxLayout* listColumn_;
  std::vector<QCheckBox*> rows_;
  std::vector<std::string> rowPaths_;
  Subscription subscription_;
};

}  // namespace lw

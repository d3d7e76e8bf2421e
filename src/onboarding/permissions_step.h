#pragma once
// The permissions step: the one thing the application needs here, control of other windows, with
// its state kept current by the flow's probe. A row that fails says why; there is no settings pane
// to open on this desktop, so the row offers no button.

#include <QWidget>

#include "base/observers.h"

class QLabel;

namespace lw {

class OnboardingFlow;
class StringTable;
struct WindowControlRow;

class PermissionRow final : public QWidget {
  Q_OBJECT

 public:
  PermissionRow(const WindowControlRow& row, const StringTable& strings, QWidget* parent = nullptr);

  void setRow(const WindowControlRow& row);
  bool isGranted() const { return granted_; }
  // The reason under a failed row; empty when none is shown.
  QString reason() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool granted_ = false;
  QWidget* dot_;
  QLabel* reason_;
  QLabel* checkmark_;
};

class PermissionsStep final : public QWidget {
  Q_OBJECT

 public:
  // The flow outlives the step.
  PermissionsStep(OnboardingFlow& flow, const StringTable& strings, QWidget* parent = nullptr);

  PermissionRow* row() const { return row_; }

 private:
  OnboardingFlow& flow_;
  PermissionRow* row_;
  Subscription subscription_;
};

}  // namespace lw

#pragma once
// One quick link in the sidebar: a borderless button with the link's symbol, name, category and a
// pin when pinned. A click fires the link; a failure shows "Couldn't open …" with the reason.
// Behaviour lives in QuickLinkSidebarRowModel.

#include <QPointer>
#include <QPushButton>

#include "ui/main/quick_link_sidebar_row_model.h"

class QMessageBox;

namespace lw {

class QuickLinkSidebarRow : public QPushButton {
  Q_OBJECT

 public:
  QuickLinkSidebarRow(QuickLink link, std::vector<ApplicationInfo> profileApplications, DeeplinkLauncher& launcher,
                      Executor& mainExecutor, QWidget* parent = nullptr);
  ~QuickLinkSidebarRow() override;

  QuickLinkSidebarRowModel& model() { return model_; }
  QMessageBox* alert() const;

  QSize sizeHint() const override;

 private:
  void presentAlert();

  QuickLinkSidebarRowModel model_;
  QPointer<QMessageBox> alert_;
};

}  // namespace lw

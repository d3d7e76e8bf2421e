#pragma once
// The what's-new sheet: a window-modal 760 × 560 dialog over the main window that pages through
// one entry's slides with Back and Next/Done (Return), the arrow keys and page dots. It closes only
// through the manager: the close button, Escape and the window's own close report a dismissal,
// and the dialog goes when the manager stops presenting it.

#include <QDialog>
#include <memory>

#include "base/observers.h"
#include "onboarding/whatsnew/whats_new_environment.h"
#include "onboarding/whatsnew/whats_new_pager.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace lw {

class ProgressDots;
class WhatsNewManager;

class WhatsNewView final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 760;
  static constexpr int kHeight = 560;

  WhatsNewView(WhatsNewManager& manager, WhatsNewVersion entry, const WhatsNewEnvironment& environment,
               QWidget* parent = nullptr);
  ~WhatsNewView() override;

  const WhatsNewPager& pager() const { return pager_; }
  // The page on screen.
  QWidget* currentPage() const;

  // Escape and the window's close button.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildFooter();
  void showPage(bool animated);
  void updateFooter();

  WhatsNewManager& manager_;
  const WhatsNewEnvironment& environment_;
  WhatsNewPager pager_;
  Subscription managerChanges_;
  bool appeared_ = false;
  QStackedWidget* pages_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  ProgressDots* dots_ = nullptr;
};

}  // namespace lw

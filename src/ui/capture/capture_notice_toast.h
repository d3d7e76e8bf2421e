#pragma once
// The short notice after a capture saved or replaced a workspace: a small frameless window 24
// points from the top right of the work area, shown without taking the focus from anyone, gone
// after 8 seconds, by its close button or Escape, or when the next notice comes. One at a time.

#include <QColor>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace lw {

class Executor;

class CaptureNoticeToast {
 public:
  static constexpr double kDismissSeconds = 8.0;
  static constexpr int kWidth = 380;
  static constexpr int kMargin = 24;

  // The auto-dismiss is scheduled on `main`.
  explicit CaptureNoticeToast(Executor& main);
  ~CaptureNoticeToast();
  CaptureNoticeToast(const CaptureNoticeToast&) = delete;
  CaptureNoticeToast& operator=(const CaptureNoticeToast&) = delete;

  void showSaved(const std::string& message);
  void showReplaced(const std::string& message);
  void show(const QString& title, const QString& message, std::string_view symbol, const QColor& symbolColor,
            const QString& announcement);
  void dismiss();

  QWidget* panel() const { return panel_; }
  QString lastAnnouncement() const { return lastAnnouncement_; }

 private:
  Executor& main_;
  QPointer<QWidget> panel_;
  std::shared_ptr<bool> dismissal_;  // set to true to cancel the pending auto-dismiss
  QString lastAnnouncement_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

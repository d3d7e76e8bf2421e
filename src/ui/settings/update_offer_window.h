#pragma once
// The offer of a found update ("Larchwise 0.3 is available": the running version, the date, the
// release notes, "Open Download Page" and "Later"), the short dialogs of a check the user asked
// for, and the menu command "Check for Updates..." kept enabled only while a check can start.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "base/observers.h"
#include "platform/updates/update_backend.h"
#include "ui/settings/update_offer_model.h"

class QAction;

namespace lw {

class UpdateManager;

class UpdateOfferWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateOfferWindow(UpdateOfferModel::Dependencies deps, QWidget* parent = nullptr);
  ~UpdateOfferWindow() override;
  const UpdateOfferModel& model() const { return model_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  UpdateOfferModel model_;
};

// The user-facing side of the update checker: one offer window at a time (a newer offer replaces
// the open one), and for a check the user asked for a dialog when it found nothing or failed.
class QtUpdateUserDriver final : public UpdateUserDriver {
 public:
  QtUpdateUserDriver(std::string runningVersion, std::function<void(const std::string&)> openURL);
  ~QtUpdateUserDriver() override;

  void showUpdateFound(const AppcastItem& item, std::function<void()> closed) override;
  void showUpToDate() override;
  void showCheckFailed(const std::string& reason) override;

  UpdateOfferWindow* offerWindow() const { return offer_; }

 private:
  std::string runningVersion_;
  std::function<void(const std::string&)> openURL_;
  QPointer<UpdateOfferWindow> offer_;
};

// Runs the user's check from the action and keeps it enabled only while one can start.
[[nodiscard]] Subscription bindCheckForUpdatesAction(QAction& action, UpdateManager& updates);

}  // namespace lw

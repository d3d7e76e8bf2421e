#pragma once
// The sheets that list the installed applications: adding one to a workspace
// (`AppListPickerView`), to the applications kept open (`WhitelistAppListPickerView`), and
// choosing the one that opens an item. Each scans when it comes on screen, searches by name and
// shows one `AppListRowView` per application. The rules are the Qt-free models'.

#include <QAbstractButton>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/pickers/app_list_picker_model.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lw {

class PickerEmptyState;
class PickerSearchRow;
class PickerSheetHeader;

// One installed application: icon, name and path, and the "Add" badge; a click anywhere runs
// `onSelect`. The icon is read when the row is first drawn.
class AppListRowView final : public QAbstractButton {
  Q_OBJECT

 public:
  AppListRowView(ApplicationInfo app, std::function<void()> onSelect, QWidget* parent = nullptr);

  const ApplicationInfo& app() const { return app_; }
  bool isHovered() const { return isHovered_; }
  bool hasLoadedIcon() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);

  ApplicationInfo app_;
  QWidget* icon_;
  QWidget* badge_;
  bool isHovered_ = false;
};

// What the three sheets share: header, search, the loading view, the list and the empty state.
class AppListSheet : public QDialog {
  Q_OBJECT

 public:
  ~AppListSheet() override;

  AppListSheetModel& model() { return *model_; }
  const AppListSheetModel& model() const { return *model_; }
  QLineEdit* searchField() const;
  QPushButton* doneButton() const;
  // The content shown now: the loading view, the list or the empty state.
  QWidget* currentContent() const;
  QWidget* loadingView() const { return loading_; }
  QScrollArea* list() const { return list_; }
  PickerEmptyState* emptyState() const { return empty_; }
  std::vector<AppListRowView*> rows() const;

  // Shows the model's state again; rows are rebuilt only when the list shown changed.
  void refresh();

  // The shell's services for every sheet; without them a request is logged and answered at once.
  static void setServices(std::shared_ptr<const AppListServices> services);
  static std::shared_ptr<const AppListServices> services();

 protected:
  AppListSheet(std::shared_ptr<const AppListServices> services, std::unique_ptr<AppListSheetModel> model,
               const QString& title, const QString& subtitle, QWidget* parent);
  void showEvent(QShowEvent* event) override;

 private:
  std::shared_ptr<const AppListServices> services_;  // outlives the model, which refers to it
  std::unique_ptr<AppListSheetModel> model_;
  PickerSheetHeader* header_;
  PickerSearchRow* search_;
  QStackedWidget* content_;
  QWidget* loading_;
  QScrollArea* list_;
  QWidget* rowsHolder_;
  QVBoxLayout* rowsColumn_;
  PickerEmptyState* empty_;
  std::vector<Uuid> shownIds_;
  bool loadStarted_ = false;
};

// Adds one installed application to a workspace's applications.
class AppListPickerView final : public AppListSheet {
  Q_OBJECT

 public:
  AppListPickerView(std::shared_ptr<const AppListServices> services, Binding<std::vector<ApplicationInfo>> applications,
                    QWidget* parent = nullptr);

  // Opens a new sheet, window-modal over `parent`; `onClosed` runs once it is gone, whatever it did.
  static void present(Binding<std::vector<ApplicationInfo>> applications, QWidget* parent,
                      std::function<void()> onClosed = {});
  // The application that is to open the item, from a modal sheet listing every installed one
  // ("Choose an app to open <itemName>"); nothing when cancelled.
  static std::optional<ApplicationInfo> chooseApplication(const std::string& itemName, QWidget* parent);
};

// The choosing form of the sheet: nothing hidden, a click answers with the record.
class AppChooserView final : public AppListSheet {
  Q_OBJECT

 public:
  AppChooserView(std::shared_ptr<const AppListServices> services, const std::string& itemName,
                 QWidget* parent = nullptr);
  const std::optional<ApplicationInfo>& chosen() const;
};

// Adds one installed application's name to the applications kept open when switching workspaces.
class WhitelistAppListPickerView final : public AppListSheet {
  Q_OBJECT

 public:
  WhitelistAppListPickerView(std::shared_ptr<const AppListServices> services,
                             Binding<std::vector<std::string>> whitelistApps, QWidget* parent = nullptr);

  static void present(Binding<std::vector<std::string>> whitelistApps, QWidget* parent,
                      std::function<void()> onClosed = {});
};

}  // namespace lw

#pragma once
// A workspace's applications: one ApplicationRow per entry (kept per id), an empty row, the
// installed-application sheet on request, and files and folders dropped onto it. Rules in
// ApplicationPickerModel.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/pickers/application_picker_model.h"
#include "ui/pickers/application_row.h"

namespace lw {

// What the section is built with; each reference outlives it.
struct ApplicationPickerServices {
  ApplicationRowServices rows;
  // The desktop's default application for a dropped item, answered on the main thread.
  std::function<void(const std::string& item, std::function<void(std::optional<OpeningApplication>)>)>
      defaultApplication;
  // The user's choice of an application for a dropped item, modal; none when cancelled.
  std::function<std::optional<OpeningApplication>(QWidget* parent, const std::string& item)> chooseApplication;
  // Shows the installed applications over `parent`; `onClosed` once the sheet is gone.
  std::function<void(Binding<std::vector<ApplicationInfo>> applications, QWidget* parent,
                     std::function<void()> onClosed)>
      presentApplicationList;
};

class ApplicationPicker final : public BoundView {
  Q_OBJECT
 public:
  ApplicationPicker(Binding<std::vector<ApplicationInfo>> applications,
                    std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts, Binding<bool> addRequest,
                    bool showsAddButton, ApplicationPickerServices services, QWidget* parent = nullptr);

  void refresh() override;
  void openApplicationList();

  ApplicationPickerModel& model() { return *model_; }
  std::vector<BoundView*> rows() const { return rows_->rows(); }
  QWidget* emptyRow() const { return empty_; }
  QWidget* dropOverlay() const { return overlay_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Binding<std::vector<ApplicationInfo>> applications_;
  std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts_;
  ApplicationPickerServices services_;
  std::unique_ptr<ApplicationPickerModel> model_;
  QVBoxLayout* column_ = nullptr;
  std::optional<KeyedRows> rows_;
  QWidget* empty_ = nullptr;
  QWidget* overlay_ = nullptr;
};

}  // namespace lw

#pragma once
// The editor's environment section: one row per environment item of the workspace, the empty
// card, and the item picker opened by its own add button or by the editor's add request.

#include <functional>
#include <memory>

#include "ui/editor/credential_row.h"
#include "ui/editor/editor_section.h"
#include "ui/pickers/environment_picker_model.h"

class QVBoxLayout;

namespace lw {

class EnvironmentPicker final : public BoundView {
  Q_OBJECT
 public:
  // Shows the item picker over `parent` for the list; `onClosed` once it is gone.
  using PresentItemPicker =
      std::function<void(QWidget* parent, Binding<std::vector<AppOption>> credentials, std::function<void()> onClosed)>;

  EnvironmentPicker(Binding<std::vector<AppOption>> credentials, Binding<bool> addRequest, bool showsAddButton,
                    CredentialRow::Services services, QWidget* parent = nullptr);
  ~EnvironmentPicker() override;

  void refresh() override;
  void setPresentItemPicker(PresentItemPicker present) { present_ = std::move(present); }
  EnvironmentPickerModel& model() { return model_; }
  std::vector<CredentialRow*> rows() const;

  // The item picker the application shows.
  static void presentItemPicker(QWidget* parent, Binding<std::vector<AppOption>> credentials,
                                std::function<void()> onClosed);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void openItemPicker();
  void presentItemPickerSheet();

  Binding<std::vector<AppOption>> credentials_;
  EnvironmentPickerModel model_;
  CredentialRow::Services services_;
  PresentItemPicker present_ = presentItemPicker;
  QWidget* empty_;
  QVBoxLayout* list_;
  std::unique_ptr<KeyedRows> rows_;
};

}  // namespace lw

#include "ui/pickers/editor_picker_views.h"

#include <QLabel>
#include <QVBoxLayout>

#include "base/log.h"
#include "ui/editor/editor_section.h"
#include "ui/editor/profile_color_picker.h"
#include "ui/editor/section_add_button.h"
#include "ui/pickers/app_list_picker_view.h"
#include "ui/pickers/application_picker.h"
#include "ui/pickers/environment_list_picker_view.h"
#include "ui/pickers/environment_picker.h"
#include "ui/pickers/folder_item_row.h"
#include "ui/pickers/icon_picker.h"
#include "ui/pickers/url_row.h"

namespace lw::EditorPickerViews {

namespace {

constexpr const char* kTag = "EDITOR";

QString qtext(const std::string& text) { return QString::fromStdString(text); }

void mute(QLabel* label) {
  QPalette muted = label->palette();
  muted.setColor(QPalette::WindowText, label->palette().color(QPalette::PlaceholderText));
  label->setPalette(muted);
}

// Item names one a line, read-only; an add request is answered with a log line.
class NameList final : public BoundView {
 public:
  NameList(const char* objectName, std::function<std::vector<std::pair<std::string, bool>>()> names,
           Binding<bool> addRequest, const char* what, QWidget* parent)
      : BoundView(parent), names_(std::move(names)), addRequest_(std::move(addRequest)), what_(what) {
    setObjectName(objectName);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    refresh();
  }

  void refresh() override {
    if (addRequest_.get && addRequest_()) {
      log::event("\u2139\uFE0F", kTag, std::string("adding ") + what_ + " is not available in this build yet");
      addRequest_.set(false);
    }
    auto names = names_();
    if (names == shown_) return;
    shown_ = names;
    while (QLayoutItem* item = column_->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    for (const auto& [name, enabled] : names) {
      auto* label = new QLabel(qtext(name), this);
      label->setObjectName("itemName");
      label->setEnabled(enabled);
      column_->addWidget(label);
    }
    if (names.empty()) {
      auto* none = new QLabel(tr("None yet"), this);
      none->setObjectName("noItems");
      mute(none);
      column_->addWidget(none);
    }
  }

 private:
  std::function<std::vector<std::pair<std::string, bool>>()> names_;
  Binding<bool> addRequest_;
  const char* what_;
  QVBoxLayout* column_;
  std::optional<std::vector<std::pair<std::string, bool>>> shown_;
};

}  // namespace

BoundView* draggableURLRow(DraggableURLRowArgs args, QWidget* parent) {
  return new DraggableURLRow(std::move(args), parent);
}

BoundView* applicationPicker(Binding<std::vector<ApplicationInfo>> applications,
                             std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts,
                             Binding<bool> addRequest, bool showsAddButton, const ApplicationPickerServices& services,
                             QWidget* parent) {
  return new ApplicationPicker(std::move(applications), std::move(spaceLayouts), std::move(addRequest), showsAddButton,
                               services, parent);
}

void presentAppOptionTemplatePicker(Binding<std::vector<AppOption>> customOptions, QWidget* parent,
                                    std::function<void()> onClosed) {
  presentOptionTemplateSheet(parent, std::move(customOptions), std::move(onClosed));
}

void presentAppListPicker(Binding<std::vector<ApplicationInfo>> applications, QWidget* parent,
                          std::function<void()> onClosed) {
  AppListPickerView::present(std::move(applications), parent, std::move(onClosed));
}

BoundView* environmentPicker(Binding<std::vector<AppOption>> credentials, Binding<bool> addRequest, bool showsAddButton,
                             Dialogs& dialogs, AWSProfileDropdownModel::Sources aws, QWidget* parent) {
  return new EnvironmentPicker(std::move(credentials), std::move(addRequest), showsAddButton, {dialogs, std::move(aws)},
                               parent);
}

BoundView* folderItemRow(Binding<FolderItem> folderItem, std::function<void()> onRemove, QWidget* parent) {
  return new FolderItemRow(std::move(folderItem), std::move(onRemove), parent);
}

BoundView* iconPicker(Binding<std::string> iconSymbol, QWidget* parent) {
  return new IconPicker(std::move(iconSymbol), parent);
}

BoundView* profileColorPicker(Binding<ProfileColor> color, QWidget* parent) {
  return new ProfileColorPicker(std::move(color), parent);
}

void presentWhitelistAppListPicker(Binding<std::vector<std::string>> whitelistApps, QWidget* parent,
                                   std::function<void()> onClosed) {
  WhitelistAppListPickerView::present(std::move(whitelistApps), parent, std::move(onClosed));
}

QAbstractButton* sectionAddButton(std::function<void()> action, bool isDisabled, QWidget* parent) {
  return new SectionAddButton(std::move(action), isDisabled, parent);
}

}  // namespace lw::EditorPickerViews

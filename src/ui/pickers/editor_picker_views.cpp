#include "ui/pickers/editor_picker_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/log.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/common/profile_icon_view.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/editor_section.h"
#include "ui/editor/profile_color_picker.h"
#include "ui/editor/section_add_button.h"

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

class FolderSummary final : public BoundView {
 public:
  FolderSummary(Binding<FolderItem> folder, QWidget* parent) : BoundView(parent), folder_(std::move(folder)) {
    setObjectName("folderItemRow");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(tintedSymbol("folder.fill", 16, palette().color(QPalette::Highlight)));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new QLabel(this);
    name_->setObjectName("folderName");
    texts->addWidget(name_);
    path_ = new QLabel(this);
    path_->setObjectName("folderPath");
    mute(path_);
    texts->addWidget(path_);
    row->addLayout(texts, 1);
    refresh();
  }

  void refresh() override {
    const FolderItem item = folder_();
    setTextIfChanged(name_, qtext(item.displayName()));
    setTextIfChanged(path_, qtext(item.path));
    setEnabled(item.isEnabled);
  }

 private:
  Binding<FolderItem> folder_;
  QLabel* name_;
  QLabel* path_;
};

class IconSummary final : public BoundView {
 public:
  IconSummary(Binding<std::string> symbol, QWidget* parent) : BoundView(parent), symbol_(std::move(symbol)) {
    setObjectName("iconPicker");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    icon_ = new ProfileIconView(symbol_(), 20, palette().color(QPalette::Highlight), this);
    icon_->setFixedSize(32, 32);
    row->addWidget(icon_);
  }
  void refresh() override {
    if (auto now = symbol_(); now != icon_->iconSymbol()) icon_->setIconSymbol(now);
  }

 private:
  Binding<std::string> symbol_;
  ProfileIconView* icon_;
};

QToolButton* symbolButton(const char* name, const char* symbol, const QString& help, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(symbolIcon(symbol));
  button->setToolTip(help);
  button->setAutoRaise(true);
  return button;
}

// One URL with open, edit and delete; reordering by dragging is not offered yet.
class URLRowStandIn final : public BoundView {
 public:
  URLRowStandIn(DraggableURLRowArgs args, QWidget* parent) : BoundView(parent), args_(std::move(args)) {
    setObjectName("urlRow");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (args_.isEditing) {
      field_ = new QLineEdit(this);
      field_->setObjectName("urlEditField");
      field_->setPlaceholderText(tr("URL"));
      field_->setText(qtext(args_.editingText()));
      connect(field_, &QLineEdit::textEdited, this,
              [this](const QString& text) { args_.editingText.set(text.toStdString()); });
      connect(field_, &QLineEdit::returnPressed, this, [this] { args_.onSave(); });
      row->addWidget(field_, 1);
      auto* save = new QPushButton(tr("Save"), this);
      save->setObjectName("saveURLButton");
      connect(save, &QPushButton::clicked, this, [this] { args_.onSave(); });
      row->addWidget(save);
      return;
    }
    auto* url = new QLabel(qtext(args_.url), this);
    url->setObjectName("urlText");
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    url->setMinimumWidth(0);
    url->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(url, 1);
    auto* open = symbolButton("openURLButton", "arrow.up.forward.square", tr("Open URL"), this);
    connect(open, &QToolButton::clicked, this, [this] { args_.onOpen(); });
    row->addWidget(open);
    auto* edit = symbolButton("editURLButton", "pencil", tr("Edit URL"), this);
    connect(edit, &QToolButton::clicked, this, [this] { args_.onEdit(); });
    row->addWidget(edit);
    auto* remove = new ConfirmingDeleteButton(
        tr("Delete URL?"),
        tr("Are you sure you want to delete \u201C%1\u201D? This action cannot be undone.").arg(qtext(args_.url)),
        [this] { args_.onDelete(); }, this);
    remove->setObjectName("deleteURLButton");
    remove->setIcon(symbolIcon("trash"));
    remove->setFlat(true);
    remove->setToolTip(tr("Delete URL"));
    row->addWidget(remove);
  }

  void refresh() override {
    if (field_ && !field_->hasFocus()) {
      const QString text = qtext(args_.editingText());
      if (field_->text() != text) field_->setText(text);
    }
  }

  QLineEdit* field() const { return field_; }

 private:
  DraggableURLRowArgs args_;
  QLineEdit* field_ = nullptr;
};

}  // namespace

BoundView* draggableURLRow(DraggableURLRowArgs args, QWidget* parent) {
  return new URLRowStandIn(std::move(args), parent);
}

BoundView* applicationPicker(Binding<std::vector<ApplicationInfo>> applications,
                             std::function<std::optional<std::vector<SpaceLayout>>()>, Binding<bool> addRequest, bool,
                             QWidget* parent) {
  return new NameList(
      "applicationPicker",
      [applications] {
        std::vector<std::pair<std::string, bool>> names;
        for (const auto& app : applications()) names.emplace_back(app.name, app.isEnabled);
        return names;
      },
      std::move(addRequest), "applications", parent);
}

BoundView* environmentPicker(Binding<std::vector<AppOption>> credentials, Binding<bool> addRequest, bool,
                             QWidget* parent) {
  return new NameList(
      "environmentPicker",
      [credentials] {
        // Names only: a value may be a secret.
        std::vector<std::pair<std::string, bool>> names;
        for (const auto& item : credentials()) names.emplace_back(item.name, item.isEnabled);
        return names;
      },
      std::move(addRequest), "environment items", parent);
}

BoundView* folderItemRow(Binding<FolderItem> folderItem, std::function<void()>, QWidget* parent) {
  return new FolderSummary(std::move(folderItem), parent);
}

BoundView* iconPicker(Binding<std::string> iconSymbol, QWidget* parent) {
  return new IconSummary(std::move(iconSymbol), parent);
}

BoundView* profileColorPicker(Binding<ProfileColor> color, QWidget* parent) {
  return new ProfileColorPicker(std::move(color), parent);
}

void presentWhitelistAppListPicker(Binding<std::vector<std::string>>, QWidget*, std::function<void()> onClosed) {
  log::event("\u2139\uFE0F", kTag, "choosing apps to keep open is not available in this build yet");
  if (onClosed) onClosed();
}

QAbstractButton* sectionAddButton(std::function<void()> action, bool isDisabled, QWidget* parent) {
  return new SectionAddButton(std::move(action), isDisabled, parent);
}

}  // namespace lw::EditorPickerViews

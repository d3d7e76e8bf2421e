#pragma once
// A workspace's icon chooser: a button showing the icon with a chevron opens a popup with a search
// field and a grid of every emoji and flag of the shared index; a click on one stores it and
// closes the popup. Each opening starts with an empty search.

#include <QFrame>
#include <string>
#include <vector>

#include "ui/editor/editor_section.h"
#include "ui/pickers/editor_picker_views.h"

class QLineEdit;
class QListView;
class QToolButton;

namespace lw {

class EmojiSearchIndex;
class ProfileIconView;

namespace EditorPickerViews {

class EmojiGridModel;

class IconGridPopup final : public QFrame {
  Q_OBJECT
 public:
  IconGridPopup(const EmojiSearchIndex& index, const std::vector<std::string>& allEmojis,
                std::function<void(const std::string&)> onChoose, QWidget* parent);
  void setSelectedIcon(const std::string& icon);
  QLineEdit* searchField() const { return search_; }
  QListView* grid() const { return grid_; }
  // The emoji shown now, in grid order.
  const std::vector<std::string>& shownEmojis() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const EmojiSearchIndex& index_;
  const std::vector<std::string>& allEmojis_;
  QLineEdit* search_;
  QListView* grid_;
  EmojiGridModel* model_;
};

class IconPicker final : public BoundView {
  Q_OBJECT
 public:
  IconPicker(Binding<std::string> selectedIcon, QWidget* parent = nullptr);

  void refresh() override;
  QToolButton* trigger() const { return trigger_; }
  ProfileIconView* iconPreview() const { return preview_; }
  // Made on the first opening; null before.
  IconGridPopup* popup() const { return popup_; }
  void showIconGrid();

 private:
  Binding<std::string> selectedIcon_;
  QToolButton* trigger_;
  ProfileIconView* preview_;
  IconGridPopup* popup_ = nullptr;
};

}  // namespace EditorPickerViews
}  // namespace lw

#pragma once
// One browser of a workspace in the editor: browser and profile columns with the remove button,
// the profile warning, the "Window Arrangement" choosers and the URL lists window by window.
// Every rule is BrowserGroupCardModel's; the widget draws it and forwards each action.

#include <QComboBox>
#include <functional>
#include <memory>
#include <vector>

#include "ui/editor/browser_group_card_model.h"
#include "ui/editor/editor_item_views.h"
#include "ui/editor/editor_section.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace lw {

class ConfirmingDeleteButton;
class MonitorPickerButton;
class RadialMenuTriggerButton;
class SpacePickerButton;

// A menu that asks its owner for its choices each time it opens.
class RebuildingComboBox final : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  std::function<void()> aboutToShow;
  void showPopup() override;
};

class BrowserGroupCard final : public BoundView {
  Q_OBJECT
 public:
  BrowserGroupCard(EditorItemViews::BrowserGroupCardArgs args, QWidget* parent);
  ~BrowserGroupCard() override;

  void refresh() override;
  BrowserGroupCardModel& model() { return *model_; }

  RebuildingComboBox* browserMenu() const { return browserMenu_; }
  QComboBox* profileMenu() const { return profileMenu_; }
  QLineEdit* profileField() const { return profileField_; }
  QLineEdit* windowGroupField() const { return windowGroupField_; }
  QToolButton* refreshButton() const { return refreshButton_; }
  ConfirmingDeleteButton* removeButton() const { return remove_; }
  QLabel* warning() const { return warningText_; }
  QWidget* arrangementBlock() const { return arrangement_; }
  QWidget* urlSection() const { return urls_; }
  QToolButton* urlsHeader() const { return urlsHeader_; }
  QLineEdit* addURLField() const { return addURL_; }
  QLabel* urlProblemLabel() const { return urlProblem_; }
  // The URL rows on screen, window by window.
  const std::vector<std::vector<BoundView*>>& urlRows() const { return rows_; }
  std::vector<QLabel*> windowHeaders() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildArrangement();
  QWidget* buildURLs();
  void placeSpaceChip(QHBoxLayout* choosers);
  void rebuildBrowserMenu();
  void refreshProfileColumn(const BrowserGroup& group);
  void refreshURLs(const BrowserGroup& group);
  void rebuildURLList(const WindowURLLists& windows);
  // Runs an action of the model, then draws the card again.
  void act(const std::function<void()>& action);

  EditorItemViews::BrowserGroupCardArgs args_;
  std::unique_ptr<BrowserGroupCardModel> model_;

  RebuildingComboBox* browserMenu_ = nullptr;
  QWidget* windowGroupColumn_ = nullptr;
  QLineEdit* windowGroupField_ = nullptr;
  QWidget* profileColumn_ = nullptr;
  QWidget* emptyColumn_ = nullptr;
  QToolButton* refreshButton_ = nullptr;
  QComboBox* profileMenu_ = nullptr;
  QLineEdit* profileField_ = nullptr;
  ConfirmingDeleteButton* remove_ = nullptr;
  QWidget* warningLine_ = nullptr;
  QLabel* warningText_ = nullptr;
  QWidget* arrangement_ = nullptr;
  RadialMenuTriggerButton* arrangementChip_ = nullptr;
  MonitorPickerButton* monitorChip_ = nullptr;
  SpacePickerButton* spaceChip_ = nullptr;
  BrowserType spaceChipBrowser_ = BrowserType::none;
  QHBoxLayout* choosersRow_ = nullptr;
  QWidget* urls_ = nullptr;
  QToolButton* urlsHeader_ = nullptr;
  QLabel* urlsBadge_ = nullptr;
  QWidget* urlList_ = nullptr;
  QVBoxLayout* windowsColumn_ = nullptr;
  QWidget* emptyURLs_ = nullptr;
  QLineEdit* addURL_ = nullptr;
  QLabel* urlProblem_ = nullptr;
  std::vector<std::vector<BoundView*>> rows_;
  std::vector<QWidget*> windowBlocks_;
  // What the URL rows were built from; they are rebuilt only when it changes.
  struct Shown {
    WindowURLLists windows;
    bool editing = false;
    int editingWindow = 0;
    std::optional<int> editingIndex;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> shownURLs_;
  std::vector<BrowserGroupCardModel::ProfileOption> shownProfiles_;
};

}  // namespace lw

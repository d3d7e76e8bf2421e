#pragma once
// The sheet in which the user builds a deeplink: the app list (grouped, searchable, with the add
// confirmation), a preset's actions, and the link form with Test and Save. Every rule is
// DeeplinkPickerModel's; the widgets draw it and forward presses.

#include <QAbstractButton>
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/pickers/deeplink_picker_model.h"
#include "ui/pickers/deeplink_picker_presenter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace lw {

// One card of the picker: an icon, two lines and a badge, highlighted while the pointer is over it.
class PickerCard : public QAbstractButton {
  Q_OBJECT

 public:
  struct Badge {
    std::string symbol;  // empty: the plain "Not installed" badge
    QString text;
    QColor color;
    qreal background = 0.08;         // not hovered
    qreal hoveredBackground = 0.15;  // hovered
  };

  explicit PickerCard(QWidget* parent = nullptr);

  bool isHovered() const { return hovered_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

  virtual QPixmap icon(int size) const = 0;
  virtual QString title() const = 0;
  virtual QString subtitle() const = 0;
  virtual Badge badge() const = 0;
  virtual bool monospacedSubtitle() const { return false; }
  virtual bool dimmed() const { return false; }

 private:
  void setHovered(bool hovered);
  bool hovered_ = false;
  qreal hover_ = 0;  // 0 … 1, follows hovered_ over 0.15 s
  QVariantAnimation* animation_ = nullptr;
};

class PresetAppRow final : public PickerCard {
  Q_OBJECT

 public:
  PresetAppRow(AppPreset preset, QWidget* parent = nullptr);

  // What the picker decides; the card redraws.
  void update(PresetCardState state, std::optional<std::string> appPath, bool isConfirming);
  PresetCardState state() const { return state_; }

  std::function<void()> onSelect;
  std::function<void()> onRequestAdd;

 protected:
  QPixmap icon(int size) const override;
  QString title() const override;
  QString subtitle() const override;
  Badge badge() const override;
  bool dimmed() const override { return state_ == PresetCardState::notInstalled; }

 private:
  AppPreset preset_;
  PresetCardState state_ = PresetCardState::notInstalled;
  std::optional<std::string> appPath_;
  bool isConfirming_ = false;
  QIcon appIcon_;
};

class CustomURLRow final : public PickerCard {
  Q_OBJECT

 public:
  explicit CustomURLRow(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  QPixmap icon(int size) const override;
  QString title() const override;
  QString subtitle() const override;
  Badge badge() const override;
};

class PresetActionRow final : public PickerCard {
  Q_OBJECT

 public:
  PresetActionRow(PresetAction action, std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  QPixmap icon(int size) const override;
  QString title() const override;
  QString subtitle() const override;
  Badge badge() const override;
  bool monospacedSubtitle() const override { return true; }

 private:
  PresetAction action_;
};

class DeeplinkPickerView : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 600;

  DeeplinkPickerView(std::vector<ApplicationInfo> profileApps, std::function<void(const QuickLink&)> onSave,
                     std::function<void(const ApplicationInfo&)> onAddApp,
                     const DeeplinkPickerPresenter::Services& services, QWidget* parent = nullptr);
  ~DeeplinkPickerView() override;

  DeeplinkPickerModel& model() { return *model_; }
  QStackedWidget* steps() const { return steps_; }
  QPushButton* trailingButton() const { return trailing_; }
  QToolButton* backButton() const { return back_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* testButton() const { return test_; }
  QLabel* testResultLabel() const { return testResult_; }
  PresetAppRow* appRow(const std::string& appIdentity) const;

  // Draws the model's state again.
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildFormPage();
  void refreshAppList();
  void refreshActionList();
  void refreshForm();
  void refreshFooter();
  void fadeIn(QWidget* page);

  std::unique_ptr<DeeplinkPickerModel> model_;
  QToolButton* back_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QPushButton* trailing_ = nullptr;
  QWidget* searchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* clearSearch_ = nullptr;
  QStackedWidget* steps_ = nullptr;
  QVBoxLayout* appList_ = nullptr;
  QVBoxLayout* actionList_ = nullptr;
  QVBoxLayout* fields_ = nullptr;
  QLineEdit* label_ = nullptr;
  QLabel* preview_ = nullptr;
  QLabel* previewCaption_ = nullptr;
  QCheckBox* runOnLaunch_ = nullptr;
  QPushButton* test_ = nullptr;
  QLabel* testResult_ = nullptr;
  std::map<std::string, PresetAppRow*> appRows_;
  std::map<std::string, QWidget*> confirmations_;
  CustomURLRow* customRow_ = nullptr;
  std::string actionListFor_;  // the preset whose actions are listed
  std::string formFor_;        // the action (or custom mode) the form was built for
  PickerStep shownStep_ = PickerStep::appList;
};

}  // namespace lw

#pragma once
// The pieces every settings page is built from, so that the pages look alike: a titled group of
// rows, a switch row, an app-wide shortcut row and a small coloured badge.

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hotkeys/global_hotkey_manager.h"

class QCheckBox;
class QLayout;
class QVBoxLayout;

namespace lw {

class Executor;
class Settings;
class ShortcutRecorderCoordinator;
class ShortcutRecorderView;

// A headline over a column of rows, with room below it so that consecutive groups stand apart.
class SettingsGroup : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsGroup(const QString& title, QWidget* parent = nullptr);
  // Rows are stacked leading-aligned with 12 points between them.
  void addRow(QWidget* row);
  QVBoxLayout* rows() const { return rows_; }

 private:
  QVBoxLayout* rows_ = nullptr;
};

// A group whose rows are already laid out, or one widget.
SettingsGroup* settingsGroupOf(const QString& title, QLayout* content);
SettingsGroup* settingsGroupOf(const QString& title, QWidget* content);

// Wrapping text in the secondary colour, for captions and values under a title.
QLabel* settingsSecondaryLabel(const QString& text, QWidget* parent);

// The title and, when there is one, the subtitle, stacked; shared by the row types.
QWidget* settingsTitleColumn(const QString& title, const std::optional<QString>& subtitle, QWidget* parent);

// A title, an optional subtitle and a switch bound to a Boolean the caller owns.
class SettingsCheckbox : public QWidget {
  Q_OBJECT

 public:
  SettingsCheckbox(const QString& title, const std::optional<QString>& subtitle, bool isOn,
                   std::function<void(bool)> setOn, QWidget* parent = nullptr);

  bool isOn() const;
  // The value changed elsewhere: moves the switch without calling back.
  void setOn(bool on);
  QCheckBox* toggle() const { return toggle_; }

 private:
  QCheckBox* toggle_ = nullptr;
  std::function<void(bool)> setOn_;
};

// A title column 200 wide, then the recorder of one app-wide shortcut in a 200 × 30 frame, so the
// recorders of consecutive rows line up.
class SettingsShortcut : public QWidget {
  Q_OBJECT

 public:
  using Value = std::optional<AppShortcut>;

  // `setBinding` receives what the user records or clears, later on `main`.
  SettingsShortcut(const QString& title, const QString& subtitle, Settings& settings, Executor& main,
                   std::string defaultsKey, const Value& binding, std::function<void(const Value&)> setBinding,
                   QWidget* parent = nullptr);
  ~SettingsShortcut() override;

  // The page's value changed (a reset, say): the recorder shows and stores a different one.
  void setShortcut(const Value& binding);
  ShortcutRecorderView* recorder() const { return recorder_; }

  static constexpr int kTitleWidth = 200;
  static constexpr int kRecorderWidth = 200;
  static constexpr int kRecorderHeight = 30;

 private:
  std::unique_ptr<ShortcutRecorderCoordinator> coordinator_;
  ShortcutRecorderView* recorder_ = nullptr;
};

// Small medium-weight text in its colour on a pale rounded background of the same colour.
class BadgeText : public QLabel {
  Q_OBJECT

 public:
  BadgeText(const QString& text, const QColor& color, QWidget* parent = nullptr);
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

}  // namespace lw

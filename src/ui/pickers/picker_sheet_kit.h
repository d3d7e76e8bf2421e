#pragma once
// The pieces the picker sheets share: the header band with its title, "Done" and search row, the
// search row itself, the empty-state block and the "Add" badge of a row. None keeps state of its
// own; each sheet gives them its texts and places them.

#include <QFont>
#include <QWidget>
#include <functional>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lw {

// A plain-text label at the given size and weight, as the sheets and their rows draw text.
QLabel* pickerTextLabel(const QString& text, qreal points, QFont::Weight weight, QWidget* parent);
// Gives a label the secondary text colour.
void setSecondaryText(QLabel* label);

// Two bands: title and subtitle with "Done" at the trailing end, then the search row in a rounded
// field on the text background.
class PickerSheetHeader final : public QWidget {
  Q_OBJECT

 public:
  // The header takes `searchContent` into its search band; "Done" runs `onDone` and nothing else.
  PickerSheetHeader(const QString& title, const QString& subtitle, std::function<void()> onDone, QWidget* searchContent,
                    QWidget* parent = nullptr);

  QPushButton* doneButton() const { return done_; }

 private:
  QPushButton* done_;
};

// The content every sheet puts in its header's search band: a magnifying glass, a frameless field
// and a clear button shown only while the field holds text.
class PickerSearchRow final : public QWidget {
  Q_OBJECT

 public:
  explicit PickerSearchRow(const QString& placeholder, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QToolButton* clearButton() const { return clear_; }

 signals:
  void textChanged(const QString& text);

 private:
  QLineEdit* field_;
  QToolButton* clear_;
};

// What a sheet shows when nothing is listed: an orange round symbol, 20 points above a title and a
// message, between flexible space so that it fills the area it is given.
class PickerEmptyState final : public QWidget {
  Q_OBJECT

 public:
  PickerEmptyState(std::string_view symbol, const QString& title, const QString& message,
                   Qt::Alignment messageLines = Qt::AlignHCenter, QWidget* parent = nullptr);

  void setTexts(const QString& title, const QString& message);
  QWidget* symbolCircle() const { return circle_; }
  QWidget* textBlock() const { return texts_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }

 private:
  QWidget* circle_;
  QWidget* texts_;
  QLabel* title_;
  QLabel* message_;
};

// The blue "plus" and "Add" at the trailing end of a sheet's rows; the row gives it its insets,
// fill and outline.
class PickerAddBadge final : public QWidget {
  Q_OBJECT

 public:
  explicit PickerAddBadge(QWidget* parent = nullptr);
};

}  // namespace lw

#pragma once
// The small chips of the editor's "Window Arrangement" row and the popups their pickers open:
// a plain button drawn as a tinted, outlined rounded box holding glyphs and a short text; a popup
// with a title, rows of choices, a divider and a footer.

#include <QAbstractButton>
#include <QFrame>
#include <QPixmap>
#include <functional>
#include <vector>

#include "model/arrangement.h"

class QVBoxLayout;

namespace lw {

struct PickerRow;

// The colours the chips and popups draw with.
QColor secondaryColor(const QPalette& palette, qreal opacity = 1.0);
QColor accentColor(const QPalette& palette, qreal opacity = 1.0);
QColor warningColor();

// The glyph of an arrangement: the outlined frame and, filled, the part the window takes.
void paintArrangementGlyph(QPainter& painter, const QRectF& frame, WindowArrangement arrangement, const QColor& color);

class ChipButton : public QAbstractButton {
  Q_OBJECT
 public:
  struct Part {
    QPixmap pixmap;  // a glyph, or
    QString text;    // a text in `font`
    QFont font;
    QColor color;
  };

  ChipButton(int horizontalPadding, int verticalPadding, int spacing, QWidget* parent = nullptr);
  void setParts(std::vector<Part> parts);
  const std::vector<Part>& parts() const { return parts_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize partSize(const Part& part) const;

  int hPad_, vPad_, spacing_;
  std::vector<Part> parts_;
};

// A popup list of choices under a chip; closed by a pick or a click outside it.
class PickerPopup : public QFrame {
  Q_OBJECT
 public:
  PickerPopup(int width, QWidget* parent);
  // Builds the content; `onPick` gets the row's position.
  void setContent(const QString& title, const std::vector<PickerRow>& rows, const QString& footer,
                  std::function<void(std::size_t)> onPick);
  void showUnder(QWidget* anchor);
  std::function<void()> onClosed;
  std::vector<QAbstractButton*> rowButtons() const { return rowButtons_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QVBoxLayout* layout_;
  std::vector<QAbstractButton*> rowButtons_;
};

}  // namespace lw

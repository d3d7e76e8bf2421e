/*
 * Builds the shared parts of the picker sheets from plain widgets, layouts and a few
 * custom-painted shapes. The small helpers in the unnamed namespace supply colours, symbols and
 * bands, and the public classes arrange them. Control flows outward only: "Done" calls the
 * callback it was given, and the search row passes each text change on as its own signal, leaving
 * the filtering to whoever listens. Colours are mostly taken from the palette at construction,
 * while the search field's fill is looked up at each paint.
 */
#include "ui/pickers/picker_sheet_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/arrangement.h"
#include "ui/common/liquid_glass_button_style.h"
#include "ui/common/profile_icon_view.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

QColor withAlpha(QColor color, qreal opacity) {
  color.setAlphaF(opacity);
  return color;
}

// The placeholder role serves as the secondary text colour, so it comes from the palette in use
// and not from a fixed gray.
QColor secondary(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

QLabel* symbolLabel(std::string_view symbol, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  // The symbol is drawn for the parent's pixel ratio at this moment, so it is sharp on a
  // high-density screen.
  label->setPixmap(tintedSymbol(symbol, size, color, parent->devicePixelRatioF()));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A band filled with the control background, as the sheets' header bands are.
QWidget* band(QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setBackgroundRole(QPalette::Window);
  // Without this a plain child widget paints no background, and the parent would show through the
  // band.
  widget->setAutoFillBackground(true);
  return widget;
}

// The search band's rounded field: text background, faint gray outline.
class SearchField final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel because a 1-wide pen is centred on its path. In a field 200 wide
    // the outline runs from 0.5 to 199.5, so the stroke fills whole pixels and is not cut off at
    // the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, palette().color(QPalette::Base));
    painter.setPen(QPen(withAlpha(Qt::gray, 0.2), 1));
    painter.drawPath(shape);
  }
};

class SymbolCircle final : public QWidget {
 public:
  SymbolCircle(std::string_view symbol, QWidget* parent) : QWidget(parent), symbol_(symbol) { setFixedSize(80, 80); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor orange = qColor(ProfileColor::orange);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(orange, 0.1));
    painter.drawEllipse(rect());
    const QPixmap glyph = tintedSymbol(symbol_, 32, orange, devicePixelRatioF());
    // The size in logical units, since the pixmap may hold more pixels than it covers on a dense
    // screen. A glyph measuring 32 by 32 is drawn at (80 - 32) / 2 = 24 from the left and from the
    // top.
    const QSizeF size = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), glyph);
  }

 private:
  // An owned copy: painting happens after the constructor has returned, when the characters behind
  // the caller's view may be gone.
  std::string symbol_;
};

}  // namespace

QLabel* pickerTextLabel(const QString& text, qreal points, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Text that looks like markup is shown letter for letter; QLabel would otherwise guess the
  // format from the content.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  label->setFont(font);
  return label;
}

void setSecondaryText(QLabel* label) {
  QPalette palette = label->palette();
  // WindowText is the role a label draws its text with; the other colours of its palette stay as
  // they are.
  palette.setColor(QPalette::WindowText, secondary(palette));
  label->setPalette(palette);
}

PickerSheetHeader::PickerSheetHeader(const QString& title, const QString& subtitle, std::function<void()> onDone,
                                     QWidget* searchContent, QWidget* parent)
    : QWidget(parent) {
  setObjectName("pickerSheetHeader");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QWidget* titleBand = band(this);
  auto* titleRow = new QHBoxLayout(titleBand);
  titleRow->setContentsMargins(20, 16, 20, 16);
  titleRow->setSpacing(12);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  QLabel* titleLabel = pickerTextLabel(title, 18, QFont::DemiBold, titleBand);
  titleLabel->setObjectName("pickerTitle");
  titles->addWidget(titleLabel);
  QLabel* subtitleLabel = pickerTextLabel(subtitle, 14, QFont::Normal, titleBand);
  subtitleLabel->setObjectName("pickerSubtitle");
  // The sheet is narrow: the subtitle wraps beside the Done button rather than being cut.
  subtitleLabel->setWordWrap(true);
  setSecondaryText(subtitleLabel);
  titles->addWidget(subtitleLabel);
  // The stretch gives the titles the spare width, which keeps "Done" at the trailing end.
  titleRow->addLayout(titles, 1);
  done_ = new QPushButton(tr("Done"), titleBand);
  done_->setObjectName("pickerDoneButton");
  // Return in the search field must not close the sheet.
  done_->setAutoDefault(false);
  auto* prominent = new LiquidGlassPlainButtonStyle(palette().color(QPalette::Highlight));
  // QWidget::setStyle() does not take ownership, so the button is made the style's parent and the
  // style is deleted with it.
  prominent->setParent(done_);
  done_->setStyle(prominent);
  connect(done_, &QPushButton::clicked, this, [onDone = std::move(onDone)] {
    // The callback may be empty; the button then does nothing.
    if (onDone) onDone();
  });
  titleRow->addWidget(done_);
  column->addWidget(titleBand);

  QWidget* searchBand = band(this);
  auto* searchOuter = new QHBoxLayout(searchBand);
  // No top margin: the title band's lower margin of 16 already forms the gap between the titles
  // and the field.
  searchOuter->setContentsMargins(16, 0, 16, 16);
  auto* field = new SearchField(searchBand);
  auto* fieldRow = new QHBoxLayout(field);
  fieldRow->setContentsMargins(16, 8, 16, 8);
  fieldRow->setSpacing(12);
  // Adding the widget to this layout makes the field its parent, so the header owns it from here
  // on. With null the rounded field stays empty.
  if (searchContent) fieldRow->addWidget(searchContent, 1);
  searchOuter->addWidget(field);
  column->addWidget(searchBand);
}

PickerSearchRow::PickerSearchRow(const QString& placeholder, QWidget* parent) : QWidget(parent) {
  setObjectName("pickerSearchRow");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(symbolLabel("magnifyingglass", 14, secondary(palette()), this));
  field_ = new QLineEdit(this);
  field_->setObjectName("pickerSearchField");
  field_->setPlaceholderText(placeholder);
  field_->setFrame(false);
  // The field lies on the search band's own background.
  QPalette clear = field_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(clear);
  QFont font = field_->font();
  font.setPointSizeF(14);
  field_->setFont(font);
  row->addWidget(field_, 1);
  clear_ = new QToolButton(this);
  clear_->setObjectName("pickerClearSearch");
  clear_->setAutoRaise(true);
  clear_->setIcon(QIcon(tintedSymbol("xmark.circle.fill", 14, secondary(palette()), devicePixelRatioF())));
  clear_->setAccessibleName(tr("Clear search"));
  // A click on the clear button leaves the keyboard focus where it was, so the user can go on
  // typing in the field.
  clear_->setFocusPolicy(Qt::NoFocus);
  // Hidden explicitly, since the field starts empty and no textChanged has come yet to hide it.
  clear_->setVisible(false);
  connect(clear_, &QToolButton::clicked, field_, &QLineEdit::clear);
  row->addWidget(clear_);
  // The one place that follows the text, typed or cleared. A click on the clear button empties the
  // field, which arrives here as an empty text, hides the button and is then passed on to
  // listeners.
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    emit textChanged(text);
  });
}

PickerEmptyState::PickerEmptyState(std::string_view symbol, const QString& title, const QString& message,
                                   Qt::Alignment messageLines, QWidget* parent)
    : QWidget(parent) {
  setObjectName("pickerEmptyState");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Circle and texts are two members of this stack, so the spacing stands between them.
  column->setSpacing(20);
  // Equal stretches here and at the end share the spare height, which keeps the block in the
  // vertical middle.
  column->addStretch(1);
  circle_ = new SymbolCircle(symbol, this);
  column->addWidget(circle_, 0, Qt::AlignHCenter);
  texts_ = new QWidget(this);
  auto* texts = new QVBoxLayout(texts_);
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(8);
  title_ = pickerTextLabel(title, 16, QFont::Medium, texts_);
  title_->setObjectName("emptyStateTitle");
  texts->addWidget(title_, 0, Qt::AlignHCenter);
  message_ = pickerTextLabel(message, 14, QFont::Normal, texts_);
  message_->setObjectName("emptyStateMessage");
  // Aligns the lines within the label; the alignment given to addWidget() below places the label
  // itself.
  message_->setAlignment(messageLines);
  message_->setWordWrap(true);
  setSecondaryText(message_);
  texts->addWidget(message_, 0, Qt::AlignHCenter);
  column->addWidget(texts_, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

// Only the strings change, so the labels keep their fonts, colours and alignment.
void PickerEmptyState::setTexts(const QString& title, const QString& message) {
  title_->setText(title);
  message_->setText(message);
}

PickerAddBadge::PickerAddBadge(QWidget* parent) : QWidget(parent) {
  setObjectName("pickerAddBadge");
  const QColor blue = qColor(ProfileColor::blue);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(symbolLabel("plus.circle.fill", 14, blue, this));
  QLabel* add = pickerTextLabel(tr("Add"), 12, QFont::Medium, this);
  // Starts from the label's own palette and changes one role, so the word matches the blue of the
  // plus.
  QPalette palette = add->palette();
  palette.setColor(QPalette::WindowText, blue);
  add->setPalette(palette);
  row->addWidget(add);
  // Clicks reach the row the badge sits in.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace lw

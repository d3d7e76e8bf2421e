/*
 * Shows the chosen profile name on a button and opens a popup list to change it, or shows a notice
 * when no profiles were found. Coming on screen makes the model read the profiles, after which
 * refresh() picks the page and the text. openPicker() builds a new popup for each opening and
 * fillRows() fills it, again after each edit of the search text. popup_ doubles as the sign that
 * the list is open; it is reset by the event filter when the popup hides, and rows_ and search_
 * may be used only while it is set.
 */
#include "ui/pickers/aws_profile_dropdown.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

#include "ui/common/profile_icon_view.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QLabel* symbolLabel(const char* symbol, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(tintedSymbol(symbol, size, color));
  return label;
}

// Starts from the widget's own font, so family and style stay and just size and weight change.
void setPointSize(QWidget* widget, qreal size, QFont::Weight weight = QFont::Normal) {
  QFont font = widget->font();
  font.setPointSizeF(size);
  font.setWeight(weight);
  widget->setFont(font);
}

QColor secondary(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

}  // namespace

AWSProfileDropdown::AWSProfileDropdown(Binding<std::string> value, bool isEnabled, bool autoSelectSingle,
                                       AWSProfileDropdownModel::Sources sources, QWidget* parent)
    : BoundView(parent), model_(std::move(value), autoSelectSingle, std::move(sources)), isEnabled_(isEnabled) {
  setObjectName("awsProfileDropdown");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);

  auto* notice = new QFrame(pages_);
  notice->setObjectName("awsEmptyNotice");
  // The selector names this one object because QLabel is itself a QFrame; a rule for QFrame alone
  // would also draw the border around the labels inside.
  notice->setStyleSheet(
      "QFrame#awsEmptyNotice { background: rgba(255,149,0,13); border: 1px solid rgba(255,149,0,77); border-radius: "
      "6px; }");
  auto* noticeRow = new QHBoxLayout(notice);
  noticeRow->setContentsMargins(10, 8, 10, 8);
  noticeRow->setSpacing(6);
  noticeRow->addWidget(symbolLabel("exclamationmark.triangle", 13, qColor(ProfileColor::orange), notice));
  auto* noticeText =
      new QLabel(tr("No AWS profiles found. Run <code>aws configure</code> in terminal to set one up."), notice);
  noticeText->setTextFormat(Qt::RichText);
  noticeText->setWordWrap(true);
  noticeRow->addWidget(noticeText, 1);
  // The order of the two addWidget calls matters: the notice becomes page 0 and the field page 1,
  // the numbers refresh() selects by.
  pages_->addWidget(notice);

  auto* fieldBox = new QFrame(pages_);
  fieldBox->setObjectName("awsField");
  fieldBox->setStyleSheet("QFrame#awsField { border: 1px solid rgba(128,128,128,77); border-radius: 6px; }");
  fieldBox->setAutoFillBackground(true);
  fieldBox->setBackgroundRole(QPalette::Base);
  auto* fieldRow = new QHBoxLayout(fieldBox);
  fieldRow->setContentsMargins(10, 6, 10, 6);
  fieldRow->setSpacing(6);
  fieldRow->addWidget(symbolLabel("cloud", 14, secondary(this), fieldBox));
  button_ = new QPushButton(fieldBox);
  button_->setObjectName("awsProfileButton");
  button_->setFlat(true);
  auto* buttonRow = new QHBoxLayout(button_);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonText_ = new QLabel(button_);
  buttonText_->setObjectName("awsProfileText");
  // By default a QLabel guesses the format, and a profile name that looks like markup would be
  // rendered as such.
  buttonText_->setTextFormat(Qt::PlainText);
  // The labels lie on top of the button; with this attribute mouse events pass them by and reach
  // the button.
  buttonText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  buttonRow->addWidget(buttonText_, 1);
  auto* chevron = symbolLabel("chevron.down", 10, secondary(this), button_);
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  buttonRow->addWidget(chevron);
  // A QPushButton computes its size hint from its own text and icon, which are empty here, and not
  // from the layout inside it, so the height has to be given.
  button_->setMinimumHeight(22);
  connect(button_, &QPushButton::clicked, this, [this] { openPicker(); });
  fieldRow->addWidget(button_, 1);
  pages_->addWidget(fieldBox);
  refresh();
}

void AWSProfileDropdown::showEvent(QShowEvent* event) {
  BoundView::showEvent(event);
  // Loading may select a single profile and write the value, so refresh() has to follow it to show
  // both the right page and the new name.
  model_.loadProfiles();
  refresh();
}

void AWSProfileDropdown::setControlEnabled(bool enabled) {
  // Kept as well as applied, because refresh() sets the button from it again and openPicker()
  // checks it when called directly.
  isEnabled_ = enabled;
  button_->setEnabled(enabled);
}

void AWSProfileDropdown::refresh() {
  pages_->setCurrentIndex(model_.profiles().empty() ? 0 : 1);
  const std::string value = model_.value();
  const QString text = value.empty() ? tr("Select AWS profile") : qtext(value);
  if (buttonText_->text() != text) buttonText_->setText(text);
  QPalette palette = buttonText_->palette();
  // The local variable hides the palette() method, hence the explicit this.
  palette.setColor(QPalette::WindowText, value.empty() ? secondary(this) : this->palette().color(QPalette::Text));
  buttonText_->setPalette(palette);
  button_->setEnabled(isEnabled_);
}

void AWSProfileDropdown::openPicker() {
  // While a list is open a further call does nothing, so there is never a second popup and popup_
  // always means the visible one.
  if (!isEnabled_ || popup_) return;
  model_.setShowingPicker(true);
  popup_ = new QFrame(this, Qt::Popup);
  popup_->setObjectName("awsProfilePopup");
  // A click outside closes a Qt::Popup window, and closing deletes it together with its rows and
  // search field. The event filter installed below clears popup_ at that moment.
  popup_->setAttribute(Qt::WA_DeleteOnClose);
  popup_->setFrameShape(QFrame::StyledPanel);
  popup_->installEventFilter(this);
  auto* column = new QVBoxLayout(popup_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(popup_);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 12, 16, 12);
  auto* title = new QLabel(tr("Select AWS Profile"), header);
  setPointSize(title, 14, QFont::DemiBold);
  headerRow->addWidget(title);
  headerRow->addStretch(1);
  auto* count = new QLabel(qtext(model_.countText()), header);
  count->setObjectName("awsProfileCount");
  setPointSize(count, 11);
  headerRow->addWidget(count);
  column->addWidget(header);

  // The previous field was deleted with its popup. Without the reset, the focus call at the end
  // would use a dangling pointer whenever the new list has no search field.
  search_ = nullptr;
  if (model_.showsSearchField()) {
    auto* searchBox = new QFrame(popup_);
    searchBox->setAutoFillBackground(true);
    searchBox->setBackgroundRole(QPalette::Base);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->setSpacing(8);
    searchRow->addWidget(symbolLabel("magnifyingglass", 12, secondary(this), searchBox));
    search_ = new QLineEdit(searchBox);
    search_->setObjectName("awsProfileSearch");
    search_->setFrame(false);
    search_->setPlaceholderText(tr("Search profiles\u2026"));
    // Brings back the text left from an opening that ended without a choice. setText() does not
    // emit textEdited, so this does not trigger fillRows() before rows_ is set.
    search_->setText(qtext(model_.searchText()));
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
      model_.setSearchText(text.toStdString());
      fillRows();
    });
    searchRow->addWidget(search_, 1);
    column->addWidget(searchBox);
  }
  auto* divider = new QFrame(popup_);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);

  auto* scroll = new QScrollArea(popup_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 6, 0, 6);
  rows_->setSpacing(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
  // Runs before the popup is shown because it also fixes the popup's size.
  fillRows();
  popup_->move(button_->mapToGlobal(QPoint(0, button_->height())));
  popup_->show();
  if (search_) search_->setFocus();
}

void AWSProfileDropdown::fillRows() {
  if (!popup_) return;
  // takeAt() hands over the layout item but the item does not own its widget, so both are deleted.
  // For the trailing stretch widget() is null, and deleting null does nothing.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const std::string value = model_.value();
  for (const std::string& name : model_.rowsShown()) {
    auto* row = new QPushButton(rows_->parentWidget());
    row->setObjectName("awsProfileRow");
    row->setFlat(true);
    row->setProperty("profileName", qtext(name));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    const QColor accent = palette().color(QPalette::Highlight);
    line->addWidget(symbolLabel("person.circle", 14, accent, row));
    auto* text = new QLabel(qtext(name), row);
    text->setTextFormat(Qt::PlainText);
    line->addWidget(text, 1);
    if (name == value) {
      auto* check = symbolLabel("checkmark", 12, accent, row);
      check->setObjectName("awsProfileCheck");
      line->addWidget(check);
    }
    // Comes after the optional check mark is added, so that label lets clicks through too.
    for (auto* child : row->findChildren<QLabel*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Together with the layout spacing of 1 this makes the 36 pixels per row that popoverHeight()
    // reckons with.
    row->setMinimumHeight(35);
    // The name is captured by value, as the vector from rowsShown() is gone once the loop ends.
    // close() sends the Hide event at once but deletes the popup later, so the clicked row
    // outlives its own handler.
    connect(row, &QPushButton::clicked, this, [this, name] {
      model_.selectProfile(name);
      if (popup_) popup_->close();
      refresh();
    });
    rows_->addWidget(row);
    // A widget created inside a visible parent starts hidden, which matters when typing refills a
    // list that is already open.
    row->show();
  }
  // Takes up the spare height so that a short list stays at the top.
  rows_->addStretch(1);
  popup_->setFixedSize(AWSProfileDropdownModel::kPopoverWidth, model_.popoverHeight());
}

bool AWSProfileDropdown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == popup_ && event->type() == QEvent::Hide) {
    // Closed by a choice or by a click outside; the search text stays for the next opening.
    model_.setShowingPicker(false);
    popup_ = nullptr;
  }
  return BoundView::eventFilter(watched, event);
}

}  // namespace lw

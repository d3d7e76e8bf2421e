/*
 * Runs the sheet that lists a catalogue and appends one chosen entry to a bound list. The
 * constructor makes the rows once; typing stores the text and calls refresh, which filters and
 * groups the catalogue and moves those same rows into new group widgets, or turns to the empty
 * page. A row's click reaches addItem, which writes the list through the binding and accepts the
 * dialog. The texts, the entries and the way an option is made come from a CatalogueSheetContent,
 * so one class serves both present functions at the end.
 */
#include "ui/pickers/environment_list_picker_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/pickers/app_option_template_model.h"
#include "ui/pickers/environment_item_row.h"
#include "ui/pickers/picker_sheet_kit.h"

namespace lw {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A free function has no tr of its own; calling the class's keeps this text in the sheet's
// translation context.
QString noMatches(const std::string& searchText) {
  return EnvironmentListPickerView::tr("No environment items match '%1'").arg(qs(searchText));
}

// A category's heading: its text, then a faint line over the remaining width.
QWidget* heading(const std::string& category, QWidget* parent) {
  auto* band = new QWidget(parent);
  band->setObjectName("categoryHeading");
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(16, 0, 16, 0);
  auto* text = new QLabel(qs(category), band);
  text->setObjectName("categoryTitle");
  text->setTextFormat(Qt::PlainText);
  QFont font = text->font();
  font.setPointSizeF(14);
  font.setWeight(QFont::DemiBold);
  text->setFont(font);
  row->addWidget(text);
  auto* line = new QFrame(band);
  line->setFixedHeight(1);
  // The line is nothing but the filled background of a 1 pixel high frame. Without auto fill the
  // palette colour set below would not be painted.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  QColor gray(Qt::gray);
  gray.setAlphaF(0.3);
  palette.setColor(QPalette::Window, gray);
  line->setPalette(palette);
  row->addWidget(line, 1);
  return band;
}

// The values follow the field order of CatalogueSheetContent. The entries are held by reference,
// which works here because environmentCatalogue returns a static vector that outlives every sheet.
CatalogueSheetContent environmentContent() {
  return {environmentCatalogue(),
          makeOption,
          "environmentListPicker",
          EnvironmentListPickerView::tr("Add Environment Item"),
          EnvironmentListPickerView::tr("Select environment items to add to this workspace"),
          EnvironmentListPickerView::tr("Search environment items..."),
          "key.horizontal",
          noMatches};
}

}  // namespace

EnvironmentListPickerView::EnvironmentListPickerView(Binding<std::vector<AppOption>> credentials, QWidget* parent)
    : EnvironmentListPickerView(environmentContent(), std::move(credentials), parent) {}

// content_ is declared before catalogue_, so it is ready when catalogue_ binds to its entries.
// Both refer to the caller's vector and copy nothing: that vector must outlive the sheet.
EnvironmentListPickerView::EnvironmentListPickerView(CatalogueSheetContent content,
                                                     Binding<std::vector<AppOption>> list, QWidget* parent)
    : QDialog(parent), content_(std::move(content)), credentials_(std::move(list)), catalogue_(content_.entries) {
  setObjectName(QString::fromStdString(content_.objectName));
  setWindowTitle(content_.title);
  setFixedSize(kWidth, kHeight);
  setBackgroundRole(QPalette::Window);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  search_ = new PickerSearchRow(content_.searchPlaceholder);
  header_ = new PickerSheetHeader(
      content_.title, content_.subtitle, [this] { reject(); }, search_, this);
  column->addWidget(header_);
  connect(search_, &PickerSearchRow::textChanged, this, [this](const QString& text) {
    searchText_ = text.toStdString();
    refresh();
  });

  // The order of the pages matters: the list is page 0 and the empty state page 1, and refresh and
  // shownGroups use these numbers.
  pages_ = new QStackedWidget(this);
  auto* scroll = new QScrollArea(pages_);
  scroll->setObjectName("environmentItemList");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setBackgroundRole(QPalette::Base);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  list_->setBackgroundRole(QPalette::Base);
  auto* listColumn = new QVBoxLayout(list_);
  listColumn->setContentsMargins(0, 12, 0, 12);
  listColumn->setSpacing(0);
  // The groups get a holder and layout of their own so that refresh can empty groups_ completely
  // without taking out the stretch below it, which keeps a short list at the top.
  auto* groupsHolder = new QWidget(list_);
  groups_ = new QVBoxLayout(groupsHolder);
  groups_->setContentsMargins(0, 0, 0, 0);
  groups_->setSpacing(16);
  listColumn->addWidget(groupsHolder);
  listColumn->addStretch(1);
  scroll->setWidget(list_);
  pages_->addWidget(scroll);

  auto* emptyPage = new QWidget(pages_);
  emptyPage->setBackgroundRole(QPalette::Base);
  emptyPage->setAutoFillBackground(true);
  auto* emptyColumn = new QVBoxLayout(emptyPage);
  empty_ = new PickerEmptyState(content_.emptySymbol, tr("No Matches"), {}, Qt::AlignHCenter, emptyPage);
  emptyColumn->addWidget(empty_);
  pages_->addWidget(emptyPage);
  column->addWidget(pages_, 1);

  for (const auto& item : catalogue_) {
    // The callback captures its own copy of the entry.
    QAbstractButton* row = new EnvironmentItemRow(
        item, [this, item] { addItem(item); }, list_);
    // The row is in no layout yet, so it stays hidden until refresh places it.
    row->hide();
    // Rows are found by name alone, so names must be unique within one catalogue.
    rows_[item.name] = row;
  }
  // Comes after the loop because refresh looks up a row for every listed name and rows_.at throws
  // on a missing one.
  refresh();
  search_->field()->setFocus();
}

// Rebuilds the groups only when their categories or names differ from those shown. The categories
// and the map come from the same filtered list, so each lookup by category succeeds.
void EnvironmentListPickerView::refresh() {
  const std::vector<EnvironmentItem> filtered = filteredItems(catalogue_, searchText_);
  const auto byCategory = itemsByCategory(filtered);
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const auto& category : sortedCategories(filtered)) {
    std::vector<std::string> names;
    for (const auto& item : byCategory.at(category)) names.push_back(item.name);
    groups.emplace_back(category, std::move(names));
  }
  // Done before the early return below: going from one text without matches to another leaves the
  // groups equally empty, but the message must quote the new text.
  if (filtered.empty()) empty_->setTexts(tr("No Matches"), content_.noMatches(searchText_));
  pages_->setCurrentIndex(filtered.empty() ? 1 : 0);
  if (groups == shown_) return;
  shown_ = groups;

  // The rows outlive the groups they are shown in.
  for (auto& [name, row] : rows_) {
    row->hide();
    // Deleting a group deletes its child widgets. Moving each row back to list_ first keeps the
    // pointers in rows_ valid.
    row->setParent(list_);
  }
  // takeAt hands over the layout item but leaves its widget alive, so both are deleted, the widget
  // first because it is reached through the item.
  while (QLayoutItem* old = groups_->takeAt(0)) {
    delete old->widget();
    delete old;
  }
  for (const auto& [category, names] : groups) {
    auto* group = new QWidget(groups_->parentWidget());
    group->setObjectName("categoryGroup");
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(8);
    groupColumn->addWidget(heading(category, group));
    auto* entries = new QVBoxLayout;
    entries->setContentsMargins(16, 0, 16, 0);
    entries->setSpacing(1);
    for (const auto& name : names) {
      QAbstractButton* row = rows_.at(name);
      // setParent hides a widget, which is why show() follows for each row that is listed.
      row->setParent(group);
      entries->addWidget(row);
      row->show();
    }
    groupColumn->addLayout(entries);
    groups_->addWidget(group);
    group->show();
  }
}

std::vector<std::pair<std::string, std::vector<std::string>>> EnvironmentListPickerView::shownGroups() const {
  return pages_->currentIndex() == 0 ? shown_ : decltype(shown_){};
}

// isVisibleTo ignores whether the sheet itself is on screen, so this also works before it opens.
// An unknown name and a row hidden by the search both give null.
QAbstractButton* EnvironmentListPickerView::row(const std::string& name) const {
  auto found = rows_.find(name);
  return found != rows_.end() && found->second->isVisibleTo(this) ? found->second : nullptr;
}

// added_ is never reset, so one sheet adds at most one option however many clicks arrive before it
// closes.
void EnvironmentListPickerView::addItem(const EnvironmentItem& item) {
  if (added_) return;
  added_ = true;
  std::vector<AppOption> items = credentials_();
  items.push_back(content_.makeOption(item));
  // The list is written before accept(), so a handler of finished that reads it already finds the
  // new option.
  credentials_.set(items);
  accept();
}

namespace {

// Returns as soon as the sheet is open; the outcome arrives later through onClosed. finished is
// emitted for both accept and reject, so the callback runs whether or not something was added, and
// an empty one is allowed.
void presentSheet(EnvironmentListPickerView* sheet, std::function<void()> onClosed) {
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  QObject::connect(sheet, &QDialog::finished, sheet, [onClosed = std::move(onClosed)] {
    if (onClosed) onClosed();
  });
  sheet->open();
}

}  // namespace

void presentEnvironmentListPicker(QWidget* parent, Binding<std::vector<AppOption>> credentials,
                                  std::function<void()> onClosed) {
  presentSheet(new EnvironmentListPickerView(std::move(credentials), parent), std::move(onClosed));
}

// Templates use the same EnvironmentItem type as the environment catalogue, so only the content
// differs: makeTemplateOption builds the option, and it is appended to customOptions.
void presentOptionTemplateSheet(QWidget* parent, Binding<std::vector<AppOption>> customOptions,
                                std::function<void()> onClosed) {
  CatalogueSheetContent templates{
      appOptionTemplates(),
      makeTemplateOption,
      "appOptionTemplatePicker",
      EnvironmentListPickerView::tr("Add App Option"),
      EnvironmentListPickerView::tr("Pick a template \u2014 Name pre-fills as the env-var key, you type the value"),
      EnvironmentListPickerView::tr("Search templates..."),
      "magnifyingglass",
      [](const std::string& searchText) { return QString::fromStdString(noTemplatesMessage(searchText)); }};
  presentSheet(new EnvironmentListPickerView(std::move(templates), std::move(customOptions), parent),
               std::move(onClosed));
}

}  // namespace lw

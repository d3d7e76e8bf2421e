#pragma once
// The sheet that adds one environment item from the catalogue: a search over names, descriptions
// and categories, the entries grouped under their categories, and "No Matches" when nothing is
// left. A chosen entry is appended to the bound list and the sheet closes; "Done" and Escape
// change nothing. Made anew for each presentation.

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/application_info.h"
#include "ui/editor/binding.h"
#include "ui/pickers/environment_picker_model.h"

class QAbstractButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lw {

class PickerEmptyState;
class PickerSearchRow;
class PickerSheetHeader;

// What one catalogue sheet offers and says: the environment items, or an application's option templates.
struct CatalogueSheetContent {
  const std::vector<EnvironmentItem>& entries;
  std::function<AppOption(const EnvironmentItem&)> makeOption;
  std::string objectName;
  QString title;
  QString subtitle;
  QString searchPlaceholder;
  std::string emptySymbol;
  std::function<QString(const std::string& searchText)> noMatches;
};

class EnvironmentListPickerView final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 600;

  explicit EnvironmentListPickerView(Binding<std::vector<AppOption>> credentials, QWidget* parent = nullptr);
  EnvironmentListPickerView(CatalogueSheetContent content, Binding<std::vector<AppOption>> list,
                            QWidget* parent = nullptr);

  // Appends the entry's new item and closes the sheet; a second choice in one showing adds nothing.
  void addItem(const EnvironmentItem& item);

  PickerSheetHeader* header() const { return header_; }
  PickerSearchRow* searchRow() const { return search_; }
  PickerEmptyState* emptyState() const { return empty_; }
  // Shown categories in order, each with its entries' names in order.
  std::vector<std::pair<std::string, std::vector<std::string>>> shownGroups() const;
  // The row of the entry named `name`, while it is listed.
  QAbstractButton* row(const std::string& name) const;

 private:
  void refresh();

  CatalogueSheetContent content_;
  Binding<std::vector<AppOption>> credentials_;
  const std::vector<EnvironmentItem>& catalogue_;
  std::string searchText_;
  bool added_ = false;
  PickerSheetHeader* header_;
  PickerSearchRow* search_;
  QStackedWidget* pages_;
  QWidget* list_;
  QVBoxLayout* groups_;
  PickerEmptyState* empty_;
  std::map<std::string, QAbstractButton*> rows_;  // one a catalogue entry, for the sheet's life
  std::vector<std::pair<std::string, std::vector<std::string>>> shown_;
};

// Shows the sheet window-modal over `parent`; `onClosed` once it is gone, whatever it did.
void presentEnvironmentListPicker(QWidget* parent, Binding<std::vector<AppOption>> credentials,
                                  std::function<void()> onClosed);
// The option templates of one application, as the same sheet; `onClosed` once it is gone.
void presentOptionTemplateSheet(QWidget* parent, Binding<std::vector<AppOption>> customOptions,
                                std::function<void()> onClosed);

}  // namespace lw

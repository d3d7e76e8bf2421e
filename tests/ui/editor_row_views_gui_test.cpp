// The URL rows, the folder row and the icon picker offscreen: drops, inline editing, the folder's
// flags, both delete questions, and choosing an emoji.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "ui/common/confirming_delete_button.h"
#include "ui/common/middle_elided_label.h"
#include "ui/common/profile_icon_view.h"
#include "ui/pickers/emoji_search_index.h"
#include "ui/pickers/folder_item_row.h"
#include "ui/pickers/icon_picker.h"
#include "ui/pickers/url_row.h"

namespace lw::EditorPickerViews {
namespace {

using URLList = std::vector<std::string>;

// Holds the list, the edit text and the counters that the rows under test read and change through
// their arguments. GoogleTest builds a new fixture for each test, so the counters start at zero
// every time.
struct RowViews : ::testing::Test {
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "editor_row_views_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  // Deferred deletions are not delivered by processEvents outside a running event loop, so they
  // are sent separately. Moves that a row postpones until after the drop event also run here.
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Answers the open question with the button of that text.
  static void answer(ConfirmingDeleteButton* button, const QString& text) {
    QMessageBox* box = button->confirmation();
    ASSERT_NE(box, nullptr);
    // The buttons are matched by their visible text. If none matches, nothing is clicked, and it
    // is the caller's counters that show it.
    for (QAbstractButton* b : box->buttons())
      if (b->text() == text) b->click();
    settle();
  }
  // Straight to the row: the application would route it to the last accepted drag target.
  static bool deliver(QObject* target, QEvent& event) {
    target->event(&event);
    return event.isAccepted();
  }
  // The event only borrows the data, so the caller must keep it alive during the call. The result
  // tells whether the row accepted the drag.
  static bool enter(QWidget* target, const QMimeData* data) {
    QDragEnterEvent event(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    return deliver(target, event);
  }
  // Takes ownership of the data and destroys it on return. A row that postpones its move must
  // therefore have read the payload while handling the event.
  static bool drop(QWidget* target, std::unique_ptr<QMimeData> data) {
    QDropEvent event(QPointF(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    return deliver(target, event);
  }

  URLList urls{"A", "B", "C", "D"};
  int listWrites = 0;
  int moves = 0;
  int saves = 0;
  int deletes = 0;
  std::string editing;

  // Builds arguments bound to the fixture's own state, so the index must lie inside the current
  // list. The URL is taken at the time of the call, while the list itself is read through the
  // binding whenever the row asks for it.
  DraggableURLRowArgs rowArgs(int index, std::optional<int> scope = std::nullopt, bool isEditing = false) {
    DraggableURLRowArgs args;
    args.url = urls[static_cast<std::size_t>(index)];
    args.index = index;
    args.isEditing = isEditing;
    args.editingText = Binding<std::string>::to(editing);
    args.urls = {[this] { return urls; },
                 [this](const URLList& list) {
                   ++listWrites;
                   urls = list;
                 }};
    args.onSave = [this] { ++saves; };
    args.onDelete = [this] { ++deletes; };
    args.onMoveCompleted = [this] { ++moves; };
    args.dragScope = scope;
    return args;
  }
};

// Drops A, at index 0, on C, at index 2. Removing A leaves B C D, and A then goes in before C,
// which gives B A C D in two writes and one completed move.
TEST_F(RowViews, OurOwnDropReordersOnceTheEventHasReturned) {
  QWidget list;
  std::vector<DraggableURLRow*> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(new DraggableURLRow(rowArgs(i), &list));

  EXPECT_TRUE(drop(rows[2], std::unique_ptr<QMimeData>(rows[0]->makeMimeData())));
  EXPECT_EQ(urls, (URLList{"A", "B", "C", "D"})) << "the move waits for the event to return";
  EXPECT_EQ(listWrites, 0);
  settle();
  EXPECT_EQ(urls, (URLList{"B", "A", "C", "D"}));
  EXPECT_EQ(listWrites, 2);
  EXPECT_EQ(moves, 1);

  // Onto itself: nothing.
  drop(rows[1], std::unique_ptr<QMimeData>(rows[1]->makeMimeData()));
  settle();
  EXPECT_EQ(moves, 1);
  // The row that took the first drop must not stay marked as a drag target once the drop is over.
  EXPECT_FALSE(rows[2]->isDragTarget());
}

// Covers three kinds of refused drag: bare text without our own type, a different scope, and a
// different parent list. The last one has the same index and scope as the sibling row accepted at
// the end, so the payload text alone cannot decide whether a drop belongs here.
TEST_F(RowViews, ForeignDropsChangeNothing) {
  QWidget list, otherList;
  auto* unscoped = new DraggableURLRow(rowArgs(2), &list);
  auto* sibling = new DraggableURLRow(rowArgs(0), &list);
  auto* scopeOne = new DraggableURLRow(rowArgs(3, 1), &list);
  auto* scopeTwo = new DraggableURLRow(rowArgs(0, 2), &list);
  auto* otherCard = new DraggableURLRow(rowArgs(0), &otherList);

  auto plainText = [](const char* text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
  };
  // The data is a raw pointer because it is used twice: the enter event borrows it, then the drop
  // takes it over and deletes it. A case's data must not be touched after its drop.
  struct Case {
    const char* what;
    DraggableURLRow* target;
    QMimeData* data;
  };
  for (const Case& c : {
           Case{"plain text naming a row, from another program", unscoped, plainText("0")},
           Case{"a row of another window", scopeOne, scopeTwo->makeMimeData()},
           Case{"a row of another card's list", unscoped, otherCard->makeMimeData()},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(enter(c.target, c.data));
    EXPECT_FALSE(c.target->isDragTarget());
    // The drop is sent even though the enter was refused, so the row has to check the payload
    // again and cannot rely on the earlier refusal.
    drop(c.target, std::unique_ptr<QMimeData>(c.data));
    settle();
    EXPECT_EQ(urls, (URLList{"A", "B", "C", "D"}));
    EXPECT_EQ(listWrites, 0);
    EXPECT_EQ(moves, 0);
  }

  // The same row's own drag carries the payload both as text and under our type.
  std::unique_ptr<QMimeData> own(sibling->makeMimeData());
  EXPECT_EQ(own->text(), "0");
  EXPECT_EQ(std::unique_ptr<QMimeData>(scopeTwo->makeMimeData())->text(), "2|0");
  EXPECT_TRUE(enter(unscoped, own.get()));
  EXPECT_TRUE(unscoped->isDragTarget());
}

// Puts a row being edited beside one at rest in the same list. Controls that do not belong to a
// row's state are absent and their accessors return null, so callers must check before using them.
TEST_F(RowViews, WhileEditingReturnAndSaveBothSaveAndTheButtonsAreGone) {
  editing = "https://a";
  urls = {"https://a"};
  QWidget list;
  auto* row = new DraggableURLRow(rowArgs(0, std::nullopt, true), &list);
  auto* still = new DraggableURLRow(rowArgs(0), &list);
  list.show();
  QLineEdit* field = row->row()->editField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholderText(), "URL");
  EXPECT_EQ(field->text(), "https://a");
  field->setFocus();
  QTest::keyClicks(field, "/x");
  EXPECT_EQ(editing, "https://a/x") << "every keystroke reaches the owner";
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(saves, 1);
  QTest::mouseClick(row->row()->saveButton(), Qt::LeftButton);
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(row->row()->openButton(), nullptr);
  EXPECT_EQ(row->row()->editButton(), nullptr);
  EXPECT_TRUE(row->findChildren<ConfirmingDeleteButton*>().isEmpty());

  // A row at rest shows the URL and its buttons, no editor.
  EXPECT_EQ(still->row()->editField(), nullptr);
  EXPECT_EQ(still->row()->saveButton(), nullptr);
  EXPECT_TRUE(still->row()->openButton()->isVisibleTo(&list));
}

// Asks the question twice, because a cancelled one must leave the button ready to ask again. Just
// the second answer raises the delete count.
TEST_F(RowViews, AURLIsDeletedOnlyAfterDelete) {
  urls = {"https://example.org/a|b"};
  QWidget list;
  auto* row = new DraggableURLRow(rowArgs(0), &list);
  list.show();
  ConfirmingDeleteButton* remove = row->row()->deleteButton();
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_NE(remove->confirmation(), nullptr);
  EXPECT_EQ(remove->confirmation()->windowTitle(), "Delete URL?");
  EXPECT_EQ(remove->confirmation()->text(),
            "Are you sure you want to delete \"https://example.org/a|b\"? This action cannot be undone.");
  answer(remove, "Cancel");
  EXPECT_EQ(deletes, 0);
  QTest::mouseClick(remove, Qt::LeftButton);
  answer(remove, "Delete");
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(listWrites, 0) << "deleting is the owner's";
}

// Adds one folder behind a binding that counts its writes. A test that changes the folder directly
// goes round the binding, so the count reflects what the row itself wrote.
struct FolderRowView : RowViews {
  // The name is two spaces, which counts as having none. The row then shows the last part of the
  // path, "site".
  FolderItem folder{Uuid::random(), "  ", "/home/me/Projects/site", true, true, std::nullopt};
  int writes = 0;
  int removals = 0;
  Binding<FolderItem> binding{[this] { return folder; },
                              [this](const FolderItem& f) {
                                ++writes;
                                folder = f;
                              }};
};

// Each click passes through the binding once: two on the launch button and one on the box make the
// three writes expected at the end. The two flags are independent, so toggling one must leave the
// other as it was.
TEST_F(FolderRowView, TheOpenAtLaunchToggleFlipsAndComesBackWithItsTooltip) {
  FolderItemRow row(binding, [this] { ++removals; });
  row.show();
  EXPECT_EQ(row.nameLabel()->text(), "site");
  EXPECT_EQ(row.pathLabel()->fullText(), "/home/me/Projects/site");
  EXPECT_EQ(row.openAtLaunchButton()->toolTip(), "Will open in the file manager");

  QTest::mouseClick(row.openAtLaunchButton(), Qt::LeftButton);
  EXPECT_FALSE(folder.openInFileManager);
  EXPECT_EQ(row.openAtLaunchButton()->toolTip(), "Click to open in the file manager when the workspace launches");
  QTest::mouseClick(row.openAtLaunchButton(), Qt::LeftButton);
  EXPECT_TRUE(folder.openInFileManager);
  EXPECT_EQ(row.openAtLaunchButton()->toolTip(), "Will open in the file manager");
  EXPECT_TRUE(folder.isEnabled);

  // The box is the only way to disable; the row stays usable.
  const QColor enabledName = row.nameLabel()->palette().color(QPalette::WindowText);
  row.enabledBox()->click();
  EXPECT_FALSE(folder.isEnabled);
  EXPECT_TRUE(row.openAtLaunchButton()->isEnabled());
  EXPECT_NE(row.nameLabel()->palette().color(QPalette::WindowText), enabledName);
  EXPECT_EQ(writes, 3);
  EXPECT_EQ(removals, 0);
}

// The name here is the full path, which is shown as "site" just as a blank name is. The question
// must use this shown name and not the stored one.
TEST_F(FolderRowView, DeleteAsksWithTheShownNameAndOnlyDeleteRemoves) {
  folder.name = "/home/me/Projects/site";
  FolderItemRow row(binding, [this] { ++removals; });
  row.show();
  ConfirmingDeleteButton* remove = row.deleteButton();
  EXPECT_EQ(remove->toolTip(), "Delete folder");
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_NE(remove->confirmation(), nullptr);
  EXPECT_EQ(remove->confirmation()->windowTitle(), "Delete Folder?");
  EXPECT_EQ(remove->confirmation()->text(),
            "Are you sure you want to delete \"site\" from this workspace? This action cannot be undone.");
  answer(remove, "Cancel");
  EXPECT_EQ(removals, 0);

  folder.name = "Website";
  // The name was changed directly and not through the binding, so the row is told to read it again
  // before the next question is asked.
  row.refresh();
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_TRUE(remove->confirmation()->text().contains("\"Website\""));
  answer(remove, "Delete");
  EXPECT_EQ(removals, 1);
  EXPECT_EQ(writes, 0);
}

// Follows one choice from opening through searching and clicking to reopening. The popup pointer
// is kept across both openings, so the test relies on the picker hiding its popup and showing the
// same one again.
TEST_F(RowViews, ChoosingAnEmojiWritesItClosesThePopupAndTheNextOpeningShowsEverything) {
  std::string icon = "folder";
  int iconWrites = 0;
  IconPicker picker({[&] { return icon; },
                     [&](const std::string& value) {
                       ++iconWrites;
                       icon = value;
                     }});
  picker.show();
  EXPECT_EQ(picker.iconPreview()->content(), ProfileIconView::Content::symbol);
  const std::vector<std::string> all = EmojiSearchIndex::shared().symbols();

  QTest::mouseClick(picker.trigger(), Qt::LeftButton);
  IconGridPopup* popup = picker.popup();
  ASSERT_NE(popup, nullptr);
  settle();
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->size(), QSize(300, 280));
  EXPECT_EQ(popup->searchField()->placeholderText(), "Search emojis");
  EXPECT_EQ(popup->shownEmojis(), all);

  // The spaces and capitals show that the search text is trimmed and lowercased before it is
  // matched.
  QTest::keyClicks(popup->searchField(), " FROG ");
  const std::string frog = "\U0001F438";
  const auto& found = popup->shownEmojis();
  ASSERT_LT(found.size(), all.size());
  const auto at = std::find(found.begin(), found.end(), frog);
  ASSERT_NE(at, found.end());
  QListView* grid = popup->grid();
  // The row number is the emoji's place in the filtered list, not in the full one. It is worked
  // out before the click, because choosing an emoji closes the popup and the next opening shows
  // the full list again.
  const QModelIndex cell = grid->model()->index(static_cast<int>(at - found.begin()), 0);
  // Lets pending layout work finish, so that the cell's rectangle is up to date when the click
  // position is taken from it.
  settle();
  // Item views receive mouse events on their viewport, and visualRect uses the viewport's
  // coordinates, so the click must be sent there and not to the view.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  EXPECT_EQ(icon, frog);
  EXPECT_EQ(iconWrites, 1);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(picker.iconPreview()->content(), ProfileIconView::Content::emoji);

  QTest::mouseClick(picker.trigger(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->searchField()->text(), "");
  EXPECT_EQ(popup->shownEmojis(), all);
  // The search is empty again, so the row now comes from the full list and differs from the
  // filtered one used for the click.
  const auto frogRow = static_cast<int>(std::find(all.begin(), all.end(), frog) - all.begin());
  EXPECT_TRUE(grid->model()->index(frogRow, 0).data(Qt::UserRole + 1).toBool()) << "the current icon is marked";
  EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::UserRole + 1).toBool());
  popup->hide();
  EXPECT_EQ(iconWrites, 1) << "dismissing changes nothing";
}

}  // namespace
}  // namespace lw::EditorPickerViews

// The environment item sheet offscreen: search and categories, a pick appends one item and closes,
// "Done" and Escape add nothing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "support/qt_application.h"
#include "support/view_texts.h"
#include "ui/pickers/environment_list_picker_view.h"
#include "ui/pickers/picker_sheet_kit.h"

namespace lw {
namespace {

using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;
// Compared as a whole, including the small blue diamond in front of the word.
const std::string kEnvironment = "\U0001F539 Environment";

// Gives each test a list that already holds one item, and a binding that counts writes, so a test
// can tell "nothing written" from "the same list written again".
struct EnvironmentListPickerViewTest : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }

  // Its filled-in value and fixed id let a test prove that adding leaves earlier items untouched.
  AppOption existing{Uuid::random(), "TOKEN", AppOptionType::secretField, "s3cret", true};
  std::vector<AppOption> credentials{existing};
  int writes = 0;
  // The getter returns a copy, so the sheet can change the list only by setting it, and every such
  // change is counted.
  Binding<std::vector<AppOption>> binding{[this] { return credentials; },
                                          [this](const std::vector<AppOption>& items) {
                                            ++writes;
                                            credentials = items;
                                          }};

  std::unique_ptr<EnvironmentListPickerView> sheet() {
    auto view = std::make_unique<EnvironmentListPickerView>(binding);
    view->show();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
  }
  static void search(EnvironmentListPickerView& view, const QString& text) {
    // Typed keys are added to what the field holds, so the previous search must go first. Typing
    // key by key also runs the filter as a user would.
    view.searchRow()->field()->clear();
    QTest::keyClicks(view.searchRow()->field(), text);
  }
};

TEST_F(EnvironmentListPickerViewTest, SearchKeepsEntriesByNameDescriptionOrCategoryUnderTheirHeading) {
  auto view = sheet();
  EXPECT_EQ(view->size(), QSize(EnvironmentListPickerView::kWidth, EnvironmentListPickerView::kHeight));
  // The catalogue's order, which a filtered list keeps.
  const std::vector<std::string> all{"Set AWS Profile", "Load .env file", "Custom env var"};
  EXPECT_EQ(view->shownGroups(), (Groups{{kEnvironment, all}}));
  EXPECT_EQ(view->findChild<QLabel*>("categoryTitle")->text().toStdString(), kEnvironment);

  const struct {
    const char* typed;
    std::vector<std::string> listed;
  } cases[] = {
      {"AWS", {"Set AWS Profile"}},
      {"aws", {"Set AWS Profile"}},
      {"env", all},                   // every category holds it
      {"paste", {"Custom env var"}},  // by its description
      {"cloud", {}},                  // symbol names are not searched
      {"env var", {"Custom env var"}},
      {"env var ", {}},  // used as typed, not trimmed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    search(*view, c.typed);
    // Without a hit the heading goes as well: no groups at all, not one empty group.
    const Groups expected = c.listed.empty() ? Groups{} : Groups{{kEnvironment, c.listed}};
    EXPECT_EQ(view->shownGroups(), expected);
    // The empty state and the list exclude each other, so it shows exactly when nothing is listed.
    EXPECT_EQ(view->emptyState()->isVisibleTo(view.get()), c.listed.empty());
    // row() gives null for an entry that is filtered out, so both presence and absence are checked
    // for every name.
    for (const auto& name : all)
      EXPECT_EQ(view->row(name) != nullptr, std::find(c.listed.begin(), c.listed.end(), name) != c.listed.end());
  }
  // The loop ended on another text, and the message quotes the search as typed.
  search(*view, "cloud");
  EXPECT_EQ(view->emptyState()->titleLabel()->text(), "No Matches");
  EXPECT_EQ(view->emptyState()->messageLabel()->text(), "No environment items match 'cloud'");

  QTest::mouseClick(view->searchRow()->clearButton(), Qt::LeftButton);
  EXPECT_EQ(view->shownGroups(), (Groups{{kEnvironment, all}}));
  // Searching and clearing only change what is shown; the bound list is not written.
  EXPECT_EQ(writes, 0);
}

TEST_F(EnvironmentListPickerViewTest, APickAppendsOneNewItemAndClosesTheSheet) {
  auto view = sheet();
  // Picking from a filtered list shows that the row still stands for its own entry.
  search(*view, "aws");
  QAbstractButton* row = view->row("Set AWS Profile");
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row, Qt::LeftButton);
  // A second click before the sheet is gone adds nothing more.
  view->addItem(environmentCatalogue()[2]);

  // The click has closed the sheet, but the test owns the object, so the second pick still reaches
  // a living view and must be ignored there.
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(view->result(), QDialog::Accepted);
  // One pick is one write of the whole list, with the new item at the end.
  EXPECT_EQ(writes, 1);
  ASSERT_EQ(credentials.size(), 2u);
  EXPECT_EQ(credentials[0], existing);
  // The new item gets the variable's name, not the title shown in the row.
  EXPECT_EQ(credentials[1].name, "AWS_PROFILE");
  EXPECT_EQ(credentials[1].type, AppOptionType::dropdown);
  EXPECT_EQ(credentials[1].value, "");
  EXPECT_TRUE(credentials[1].isEnabled);
  EXPECT_NE(credentials[1].id, existing.id);
}

TEST_F(EnvironmentListPickerViewTest, DoneAndEscapeCloseWithoutAdding) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Done");
    auto view = sheet();
    // With text in the field, Escape must still close the sheet at once rather than only empty the
    // search.
    search(*view, "env");
    if (escape)
      QTest::keyClick(view->searchRow()->field(), Qt::Key_Escape);
    else
      QTest::mouseClick(view->header()->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(view->isVisible());
  }
  // Counted over both passes, since the fixture is shared by them.
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(credentials, std::vector<AppOption>{existing});
}

TEST_F(EnvironmentListPickerViewTest, ThePresentedSheetIsWindowModalNewEachTimeAndReportsItsClosingOnce) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int closed = 0;
  presentEnvironmentListPicker(&window, binding, [&] { ++closed; });
  // A QPointer turns null when its object is deleted, which lets the test see the deletion without
  // touching a dead pointer.
  QPointer<EnvironmentListPickerView> first = window.findChild<EnvironmentListPickerView*>();
  ASSERT_TRUE(first && first->isVisible());
  EXPECT_EQ(first->windowModality(), Qt::WindowModal);
  search(*first, "paste");
  QTest::mouseClick(first->row("Custom env var"), Qt::LeftButton);
  // The callback has already run when the click returns; no event loop is needed in between.
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(credentials.size(), 2u);
  EXPECT_EQ(credentials[1].name, "");
  EXPECT_EQ(credentials[1].type, AppOptionType::textField);
  // A deferred delete waits for the event loop, so it is carried out here by hand. Otherwise the
  // closed sheet would still be a child of the window, and the search for the second one could
  // find it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());

  // The next one starts with an empty search and the whole catalogue.
  presentEnvironmentListPicker(&window, binding, [&] { ++closed; });
  auto* second = window.findChild<EnvironmentListPickerView*>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->searchRow()->field()->text(), "");
  EXPECT_EQ(second->shownGroups().at(0).second.size(), 3u);
  // Closing without a pick reports too, and the list keeps its two items.
  second->reject();
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(credentials.size(), 2u);
}

// Both sheets, the environment items' and the option templates', in this desktop's words with every
// text whole (their subtitles wrap beside Done).
TEST_F(EnvironmentListPickerViewTest, BothSheetsSpeakOfWorkspacesAndShowTheirTextsWhole) {
  auto environment = sheet();
  // Lets pending layout work finish, as the check for cut texts depends on the final sizes.
  QApplication::processEvents();
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(*environment)), testing::Texts{});
  EXPECT_EQ(testing::cutTexts(*environment), testing::Texts{});

  QWidget window;
  window.show();
  std::vector<AppOption> options;
  presentOptionTemplateSheet(
      &window, {[&] { return options; }, [&](const std::vector<AppOption>& next) { options = next; }}, [] {});
  // The template sheet is the same view class with other contents, hence the same type to look
  // for.
  auto* templates = window.findChild<EnvironmentListPickerView*>();
  ASSERT_NE(templates, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(*templates)), testing::Texts{});
  EXPECT_EQ(testing::cutTexts(*templates), testing::Texts{});
}

// The application's option templates come through the same sheet with their own texts and entries.
TEST_F(EnvironmentListPickerViewTest, TheOptionTemplateSheetOffersTheTemplatesAndAppendsTheChosenOne) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::vector<AppOption> options;
  Binding<std::vector<AppOption>> optionsBinding{[&] { return options; },
                                                 [&](const std::vector<AppOption>& next) { options = next; }};
  int closed = 0;
  presentOptionTemplateSheet(&window, optionsBinding, [&] { ++closed; });
  auto* view = window.findChild<EnvironmentListPickerView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->windowTitle(), "Add App Option");
  const std::string automation = "\U0001F539 Automation", files = "\U0001F539 Files & Folders";
  EXPECT_EQ(view->shownGroups(),
            (Groups{{automation, {"Terminal Command", "Deeplink"}}, {files, {"Project Folder", "Project File"}}}));
  // The searches reach a template by name, by description and by category. "launch" is in neither
  // the names nor the headings, so its two hits come from descriptions, one in each group.
  const std::pair<QString, Groups> searches[] = {
      {"project", {{files, {"Project Folder", "Project File"}}}},
      {"launch", {{automation, {"Terminal Command"}}, {files, {"Project Folder"}}}},
      {"automation", {{automation, {"Terminal Command", "Deeplink"}}}},
      {"link.circle", {}},
  };
  for (const auto& [text, groups] : searches) {
    SCOPED_TRACE(text.toStdString());
    search(*view, text);
    // A group without a hit loses its heading, as the files group does for "automation".
    EXPECT_EQ(view->shownGroups(), groups);
  }
  auto* message = view->emptyState()->findChild<QLabel*>("emptyStateMessage");
  ASSERT_NE(message, nullptr);
  // The noun follows the sheet: templates here, environment items in the other one.
  EXPECT_EQ(message->text(), "No templates match 'link.circle'");

  search(*view, "project");
  QTest::mouseClick(view->row("Project File"), Qt::LeftButton);
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(options.size(), 1u);
  // A template's title becomes the option's name, and the value is left empty for the user to fill
  // in.
  EXPECT_EQ(options[0].name, "Project File");
  EXPECT_EQ(options[0].type, AppOptionType::file);
  EXPECT_EQ(options[0].value, "");
  EXPECT_TRUE(options[0].isEnabled);
}

}  // namespace
}  // namespace lw

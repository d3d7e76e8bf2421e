// The browser card offscreen: the add field, editing a URL, the two confirmations and the menus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <set>

#include "spaces/space_count_snapshot.h"
#include "support/fake_profile_lister.h"
#include "support/label_world.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/editor/browser_group_card.h"

namespace lw {
namespace {

// Shows a real card whose edits land in the fixture's group and whose callbacks only count. The
// card is declared last so that it is destroyed first, while the world, the lister and the group
// it refers to are still there.
struct CardView : ::testing::Test {
  // Widgets need a QApplication, and that keeps using argc and argv for as long as it lives, hence
  // the statics. The check for an existing instance matters when another suite in the same process
  // has already made one.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "browser_group_card_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  static void settle() {
    // Nested layouts settle one level per turn of the loop.
    for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
    // processEvents leaves deferred deletes alone, so they are sent by hand. Otherwise a widget
    // given up with deleteLater would stay in the tree, and findChild could still return it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  testing::LabelWorld world;
  SpaceCountSnapshot spaceCounts{[this]() -> SpacesService& { return world.service; }};
  testing::FakeProfileLister lister;
  // The card asks through a callback that reads this set at the time of the call, so a test can
  // install a browser while the card is on screen.
  std::set<BrowserType> installed{BrowserType::chrome};
  BrowserGroup group;
  int saves = 0;
  int deletes = 0;
  std::unique_ptr<BrowserGroupCard> card;

  CardView() {
    lister.profiles[BrowserType::chrome] = {{"Default", "Person 1", "/c/Default", true},
                                            {"Profile 1", "Work", "/c/Profile 1", false}};
  }

  // When windows is given it is set after the flat list and decides what the group holds. The card
  // is made anew on each call, with no Firefox profile list and no space layouts to offer, and is
  // settled before it is returned.
  BrowserGroupCard& show(BrowserType type, std::string directory, URLList urls = {},
                         std::optional<WindowURLLists> windows = std::nullopt) {
    group = BrowserGroup(Uuid::random(), std::move(urls));
    if (windows) group.setWindowURLs(std::move(*windows));
    group.browserType = type;
    group.profileDirectory = std::move(directory);
    card = std::make_unique<BrowserGroupCard>(
        EditorItemViews::BrowserGroupCardArgs{
            Binding<BrowserGroup>::to(group),
            [] { return std::string("Work"); },
            [] { return std::optional<std::vector<SpaceLayout>>(); },
            [this] { ++saves; },
            [this] { ++deletes; },
            {lister, [](BrowserType) { return std::optional<LoadedFirefoxProfiles>(); },
             [this](BrowserType t) { return installed.count(t) > 0; }, *world.monitors, *world.labels, spaceCounts,
             nullptr}},
        nullptr);
    card->resize(600, 400);
    card->show();
    settle();
    return *card;
  }

  // Answers the open confirmation with the button of that text.
  static void answer(ConfirmingDeleteButton* button, const QString& text) {
    // The click that opened the box has already returned, so the box is open without blocking the
    // test. If none is open, the assertion ends this helper and not the test. A text that matches
    // no button clicks nothing, which shows in the counts checked afterwards.
    QMessageBox* box = button->confirmation();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
      if (b->text() == text) b->click();
    settle();
  }

  // Null while no row is being edited. Ask again after each settle instead of keeping the pointer,
  // since the row may have been rebuilt.
  QLineEdit* editField() const { return card->findChild<QLineEdit*>("urlEditField"); }
};

TEST_F(CardView, ReturnInTheAddFieldAppendsToTheLastWindowAndSavesOnce) {
  auto& c = show(BrowserType::chrome, "Default", {}, WindowURLLists{{"https://a", "https://b"}, {"https://c"}});
  EXPECT_FALSE(c.addURLField()->isVisibleTo(&c)) << "the lists start folded";
  // The header click unfolds the lists; before it the add field is hidden.
  QTest::mouseClick(c.urlsHeader(), Qt::LeftButton);
  settle();
  ASSERT_TRUE(c.addURLField()->isVisibleTo(&c));
  // The badge counts over both windows: 2 + 1 = 3.
  EXPECT_EQ(c.findChild<QLabel*>("urlCountBadge")->text(), "3");
  const auto headers = c.windowHeaders();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[1]->text(), "Window 2");
  EXPECT_EQ(c.addURLField()->placeholderText(), "Add URL to Window 2...");

  c.addURLField()->setFocus();
  QTest::keyClicks(c.addURLField(), "  d.org ");
  QTest::keyClick(c.addURLField(), Qt::Key_Return);
  settle();
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"https://a", "https://b"}, {"https://c", "https://d.org"}}));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(c.addURLField()->text(), "");
  // The outer index is the window and the inner one the URL, so window 2 now shows two rows.
  ASSERT_EQ(c.urlRows().size(), 2u);
  EXPECT_EQ(c.urlRows()[1].size(), 2u);

  // Blanks add nothing and stay in the field.
  QTest::keyClicks(c.addURLField(), "   ");
  QTest::keyClick(c.addURLField(), Qt::Key_Return);
  settle();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(c.addURLField()->text(), "   ");
  EXPECT_FALSE(c.urlProblemLabel()->isVisibleTo(&c));

  // A text that is no URL is refused where it was typed, and said so.
  c.addURLField()->clear();
  QTest::keyClicks(c.addURLField(), "https://not a url at all");
  QTest::keyClick(c.addURLField(), Qt::Key_Return);
  settle();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(c.addURLField()->text(), "https://not a url at all");
  EXPECT_TRUE(c.urlProblemLabel()->isVisibleTo(&c));
  EXPECT_EQ(c.urlProblemLabel()->text(), "Not a valid URL");
  QTest::keyClick(c.addURLField(), Qt::Key_Backspace);  // mending it takes the mark away
  settle();
  EXPECT_FALSE(c.urlProblemLabel()->isVisibleTo(&c));
}

TEST_F(CardView, AnEditedURLIsCheckedBeforeItIsStoredAndADeleteAsksFirst) {
  auto& c = show(BrowserType::chrome, "Default", {"https://a", "https://b"});
  QTest::mouseClick(c.urlsHeader(), Qt::LeftButton);
  settle();
  // A flat list has no window headers, yet its rows still come as one window, number 0.
  EXPECT_TRUE(c.windowHeaders().empty());
  ASSERT_EQ(c.urlRows().size(), 1u);
  QTest::mouseClick(c.urlRows()[0][0]->findChild<QToolButton*>("editURLButton"), Qt::LeftButton);
  settle();
  QLineEdit* field = editField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "https://a");
  // Selecting all first makes the typed text replace the old URL; otherwise the two would be
  // joined.
  field->selectAll();
  QTest::keyClicks(field, "https://not a url at all");
  QTest::mouseClick(c.findChild<QPushButton*>("saveURLButton"), Qt::LeftButton);
  settle();
  EXPECT_EQ(group.urls(), (URLList{"https://a", "https://b"}));
  EXPECT_EQ(saves, 0);
  ASSERT_NE(editField(), nullptr);  // still in the row, to be mended
  EXPECT_EQ(editField()->text(), "https://not a url at all");
  EXPECT_TRUE(c.urlProblemLabel()->isVisibleTo(&c));

  field = editField();
  field->selectAll();
  // A host without a dot is accepted, so local names work; only the scheme is added.
  QTest::keyClicks(field, "intranet/x");
  QTest::mouseClick(c.findChild<QPushButton*>("saveURLButton"), Qt::LeftButton);
  settle();
  EXPECT_EQ(group.urls(), (URLList{"https://intranet/x", "https://b"}));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(editField(), nullptr);
  EXPECT_FALSE(c.urlProblemLabel()->isVisibleTo(&c));

  auto* remove = c.urlRows()[0][1]->findChild<ConfirmingDeleteButton*>("deleteURLButton");
  ASSERT_NE(remove, nullptr);
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_NE(remove->confirmation(), nullptr);
  EXPECT_EQ(remove->confirmation()->windowTitle(), "Delete URL?");
  EXPECT_TRUE(remove->confirmation()->text().contains("https://b"));
  answer(remove, "Delete");
  EXPECT_EQ(group.urls(), URLList{"https://intranet/x"});
  // One save came from the edit and one from the confirmed delete; the refused text added none.
  EXPECT_EQ(saves, 2);
}

TEST_F(CardView, DeleteBrowserAsksAndCancelKeepsTheGroup) {
  installed.insert(BrowserType::vivaldi);
  auto& c = show(BrowserType::vivaldi, "");
  QTest::mouseClick(c.removeButton(), Qt::LeftButton);
  QMessageBox* box = c.removeButton()->confirmation();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Delete Browser?");
  EXPECT_EQ(box->text(),
            "Are you sure you want to delete this Vivaldi browser and its URLs? This action cannot be undone.");
  answer(c.removeButton(), "Cancel");
  EXPECT_EQ(deletes, 0);
  // The first answer was Cancel, so this second click also proves that the button can ask again.
  QTest::mouseClick(c.removeButton(), Qt::LeftButton);
  answer(c.removeButton(), "Delete");
  EXPECT_EQ(deletes, 1);
  // Removing the card is reported through the delete callback alone and is not counted as an edit
  // of the group.
  EXPECT_EQ(saves, 0);
}

TEST_F(CardView, BrowserMenuListsInstalledBrowsersAndIsRebuiltWhenOpened) {
  auto& c = show(BrowserType::chrome, "", {"https://a", "https://b", "https://c"});
  // Reads the menu afresh at each call, so the same helper serves before and after the rebuild.
  auto titles = [&c] {
    QStringList out;
    for (int i = 0; i < c.browserMenu()->count(); ++i) out << c.browserMenu()->itemText(i);
    return out;
  };
  EXPECT_EQ(titles(), (QStringList{"No Browser Selected", "Google Chrome"}));
  EXPECT_EQ(c.browserMenu()->currentText(), "Google Chrome");

  // The profile choice is open: nothing selected, the warning says why.
  EXPECT_EQ(c.profileMenu()->currentIndex(), -1);
  EXPECT_TRUE(c.warning()->isVisibleTo(&c));
  EXPECT_EQ(c.warning()->text().toStdString(),
            "Pick a Google Chrome profile \u2014 this group's 3 tab(s) won't open until you do.");
  // QComboBox sends activated for a user's pick and not when code sets the index, so the test
  // sends it itself. The item is looked up by its stored id, Profile 1, and not by its title,
  // Work.
  emit c.profileMenu()->activated(c.profileMenu()->findData("Profile 1"));
  settle();
  EXPECT_EQ(group.profileDirectory, "Profile 1");
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(c.warning()->isVisibleTo(&c));

  installed.insert(BrowserType::firefox);
  // Opening the popup makes the menu ask again which browsers are installed; that is how Firefox
  // gets in.
  c.browserMenu()->showPopup();
  settle();
  EXPECT_EQ(titles(), (QStringList{"No Browser Selected", "Google Chrome", "Firefox"}));
  c.browserMenu()->hidePopup();
  // Index 2 is Firefox only in the rebuilt list, so this has to come after the popup was opened.
  emit c.browserMenu()->activated(2);
  settle();
  EXPECT_EQ(group.browserType, BrowserType::firefox);
  EXPECT_EQ(saves, 2);
  // Neither the lister nor the Firefox callback knows a Firefox profile, so the card offers a text
  // field in place of the menu.
  EXPECT_TRUE(c.profileField()->isVisibleTo(&c)) << "no Firefox profile was found";

  // Index 0 is "No Browser Selected". Without a browser there is nothing to arrange or open, so
  // these parts hide, and the warning with them.
  emit c.browserMenu()->activated(0);
  settle();
  EXPECT_FALSE(c.arrangementBlock()->isVisibleTo(&c));
  EXPECT_FALSE(c.urlSection()->isVisibleTo(&c));
  EXPECT_FALSE(c.warning()->isVisibleTo(&c));
}

}  // namespace
}  // namespace lw

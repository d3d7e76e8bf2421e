// The AWS profile chooser on screen: profiles read when it comes on screen, the popup list with its
// count, search and height, a choice, and the notice when there are none.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <fstream>

#include "base/files.h"
#include "ui/pickers/aws_profile_dropdown.h"

namespace lw {
namespace {

// Shows the dropdown in its own window and points it at a temporary home directory, so the
// profiles come from files the test writes and not from the user's own.
struct AWSProfileDropdownGui : ::testing::Test {
  static void SetUpTestSuite() {
    // Static because QApplication refers to argc and argv for as long as it exists.
    static int argc = 1;
    static char name[] = "aws_profile_dropdown_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  files::TemporaryDirectory home{"aws-dropdown"};
  std::string value;
  std::unique_ptr<QWidget> window;
  AWSProfileDropdown* dropdown = nullptr;

  void writeProfiles(int count) {
    std::filesystem::create_directories(home.path() / ".aws");
    // Opening the stream truncates the file, so each call replaces the earlier profiles instead of
    // adding to them.
    std::ofstream config(home.path() / ".aws" / "config");
    for (int i = 0; i < count; ++i) config << "[profile p" << i << "]\nregion = eu-west-1\n";
  }
  void show(bool enabled = true) {
    // Replacing the window destroys the previous dropdown with it. Write the profiles before
    // calling this, since they are read when the dropdown comes on screen.
    window = std::make_unique<QWidget>();
    dropdown = new AWSProfileDropdown(Binding<std::string>::to(value), enabled, true, {home.path(), {}}, window.get());
    (new QVBoxLayout(window.get()))->addWidget(dropdown);
    window->show();
    QApplication::processEvents();
  }
  QStringList rowNames() const {
    QStringList names;
    for (auto* row : dropdown->popup()->findChildren<QPushButton*>("awsProfileRow"))
      if (row->isVisibleTo(dropdown->popup())) names << row->property("profileName").toString();
    return names;
  }
};

TEST_F(AWSProfileDropdownGui, ThePopupListsEveryProfileWithItsCountSearchFromSixAndItsHeight) {
  struct Case {
    int profiles;
    bool search;
    int height;
    QString count;
  };
  // Each row adds 36 to a base of 60, or of 100 once the search field appears at six profiles. So
  // 5 gives 180 + 60 = 240 and 6 gives 216 + 100 = 316. Eight would give 388 and is held at 360.
  for (const Case& c : {Case{1, false, 96, "1 profile"}, Case{5, false, 240, "5 profiles"},
                        Case{6, true, 316, "6 profiles"}, Case{8, true, 360, "8 profiles"}}) {
    SCOPED_TRACE(c.profiles);
    writeProfiles(c.profiles);
    value = "p0";
    show();
    QTest::mouseClick(dropdown->field(), Qt::LeftButton);
    QFrame* popup = dropdown->popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(popup->size(), QSize(280, c.height));
    EXPECT_EQ(popup->findChild<QLabel*>("awsProfileCount")->text(), c.count);
    EXPECT_EQ(popup->findChild<QLineEdit*>("awsProfileSearch") != nullptr, c.search);
    EXPECT_EQ(rowNames().size(), c.profiles);
    EXPECT_EQ(popup->findChildren<QLabel*>("awsProfileCheck").size(), 1);  // on the chosen "p0"
    popup->close();
  }
}

TEST_F(AWSProfileDropdownGui, SearchNarrowsTheRowsAndAChoiceWritesClosesAndClearsIt) {
  writeProfiles(7);
  // The credentials file is read as well, so its one profile and the seven from config make eight.
  std::ofstream(home.path() / ".aws" / "credentials") << "[Staging]\n";
  show();
  EXPECT_EQ(dropdown->findChild<QLabel*>("awsProfileText")->text(), "Select AWS profile");
  QTest::mouseClick(dropdown->field(), Qt::LeftButton);
  auto* search = dropdown->popup()->findChild<QLineEdit*>("awsProfileSearch");
  // Typed in mixed case to show that the search ignores case and matches part of a name.
  QTest::keyClicks(search, "sTAG");
  EXPECT_EQ(rowNames(), QStringList{"Staging"});
  EXPECT_EQ(dropdown->popup()->height(), 136);  // 36 x 1 + 100
  // The count gives all profiles, not the rows left by the search, while the height follows the
  // rows.
  EXPECT_EQ(dropdown->popup()->findChild<QLabel*>("awsProfileCount")->text(), "8 profiles");

  QTest::mouseClick(dropdown->popup()->findChild<QPushButton*>("awsProfileRow"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(value, "Staging");
  EXPECT_FALSE(dropdown->popup());
  EXPECT_EQ(dropdown->findChild<QLabel*>("awsProfileText")->text(), "Staging");

  QTest::mouseClick(dropdown->field(), Qt::LeftButton);
  // Reopening starts with an empty search, so all eight rows are back.
  EXPECT_EQ(rowNames().size(), 8);
  EXPECT_TRUE(dropdown->popup()->findChild<QLineEdit*>("awsProfileSearch")->text().isEmpty());
}

TEST_F(AWSProfileDropdownGui, WithoutProfilesItShowsTheNoticeAndDisabledItOpensNothing) {
  // No .aws directory exists yet. Missing files lead to the notice and leave the value untouched.
  show();
  EXPECT_EQ(dropdown->findChild<QStackedWidget*>()->currentWidget()->objectName(), "awsEmptyNotice");
  EXPECT_TRUE(value.empty());

  writeProfiles(2);
  show(false);
  EXPECT_EQ(dropdown->findChild<QStackedWidget*>()->currentWidget()->objectName(), "awsField");
  EXPECT_TRUE(value.empty());  // two profiles: nothing chosen for the user
  // A disabled field ignores the click, although there are profiles to list.
  QTest::mouseClick(dropdown->field(), Qt::LeftButton);
  EXPECT_FALSE(dropdown->popup());
}

}  // namespace
}  // namespace lw

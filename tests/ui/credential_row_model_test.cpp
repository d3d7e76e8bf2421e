/*
 * Checks the credential row model in two ways. Its static functions (parsing pasted text, titles,
 * warnings, name and path rules) run over tables of input and expected output. A model bound to an
 * option is then driven through pasting, naming and deleting. Results are read back from the bound
 * option and from two callbacks, one taking the variables left over from a paste and one asking
 * for deletion. Cases in a loop carry a label or the option's name, so a failure shows which row
 * broke.
 */
#include "ui/editor/credential_row_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "base/log.h"

namespace lw {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Builds an enabled option with a fresh random id, so two options made from the same arguments
// still differ.
AppOption item(std::string name, AppOptionType type, std::string value = "") {
  return AppOption{Uuid::random(), std::move(name), type, std::move(value), true};
}

// Drops the id, type and enabled flag. Ids are random, so whole options could not be compared with
// a literal table.
Pairs pairsOf(const std::vector<AppOption>& options) {
  Pairs out;
  for (const auto& o : options) out.emplace_back(o.name, o.value);
  return out;
}

TEST(CredentialRowParse, PastedLines) {
  // Outer blanks go first, then quotes of either kind at both ends, and blanks are not trimmed
  // again. For A='"x" ' the two leading quotes and the last one go; the blank before the last one
  // stops the stripping, which leaves x, a quote and a blank.
  struct Case {
    const char* why;
    const char* text;
    Pairs expected;
  } cases[] = {
      {"blanks around the equals sign", "  KEY =  value  ", {{"KEY", "value"}}},
      {"further equals signs stay in the value", "URL=a=b", {{"URL", "a=b"}}},
      {"an empty value", "EMPTY=", {{"EMPTY", ""}}},
      {"quotes stripped at the ends, an apostrophe inside kept", "A=\"it's\"", {{"A", "it's"}}},
      {"unpaired and mixed quotes at the ends", "A='\"x\" ' \nB=y\"'", {{"A", "x\" "}, {"B", "y"}}},
      {"a trailing comment stays", "A=1 # note", {{"A", "1 # note"}}},
      {"comments, blanks and lines without =", "# A=1\n\n  \nplain text\n", {}},
      {"refused keys", "export A=1\n1ABC=x\nMY-VAR=x\n=x", {}},
      {"underscore and accented keys",
       "_X=1\n\xC3\x89T\xC3\x89=2\ne\xCC\x81t=3",
       {{"_X", "1"}, {"\xC3\x89T\xC3\x89", "2"}, {"e\xCC\x81t", "3"}}},
      {"CRLF like LF", "A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
      {"line and paragraph separators, NEL",
       "A=1\u2028B=2\u2029C=3\u0085D=4",
       {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}},
      {"duplicates kept, no upper-casing", "a=1\na=2", {{"a", "1"}, {"a", "2"}}},
  };
  for (const auto& c : cases) {
    auto parsed = CredentialRowModel::parseEnvVars(c.text);
    EXPECT_EQ(pairsOf(parsed), c.expected) << c.why;
    for (const auto& o : parsed) {
      EXPECT_EQ(o.type, AppOptionType::textField);
      EXPECT_TRUE(o.isEnabled);
    }
  }
  // Identical lines still give two options with different ids, so a list keyed by id can hold
  // both.
  auto twice = CredentialRowModel::parseEnvVars("A=1\nA=1");
  EXPECT_NE(twice[0].id, twice[1].id);
}

TEST(CredentialRowRules, TitlesAndConditions) {
  using T = AppOptionType;
  // The AWS profile name matches in lower case but not with a trailing blank. The secret warning
  // fires inside longer words, so "monkey" and "AUTHOR" warn while "DATABASE_URL" does not, and a
  // secret field gives no warning even for "API_KEY".
  struct Case {
    AppOption option;
    std::string subtitle;
    bool aws;
    bool secretWarning;
  } cases[] = {
      {item("aws_profile", T::dropdown), "AWS Profile", true, false},
      {item("AWS_PROFILE ", T::dropdown), "Dropdown", false, false},
      {item("", T::textField), "Custom env var", false, false},
      {item("API_KEY", T::textField), "Env var", false, true},
      {item("monkey", T::textField), "Env var", false, true},
      {item("AUTHOR", T::textField), "Env var", false, true},
      {item("DATABASE_URL", T::textField), "Env var", false, false},
      {item("API_KEY", T::secretField), "Secret Field", false, false},
      {item("", T::deeplink), "Deeplink", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CredentialRowModel::optionSubtitle(c.option), c.subtitle) << c.option.name;
    EXPECT_EQ(CredentialRowModel::isAWSProfileDropdown(c.option), c.aws) << c.option.name;
    EXPECT_EQ(CredentialRowModel::looksLikeSecret(c.option), c.secretWarning) << c.option.name;
  }
  // Without a name the type's title stands in, and the delete message quotes that same title.
  EXPECT_EQ(CredentialRowModel::optionDisplayTitle(item("", T::terminalCommand)), "Terminal Command");
  EXPECT_EQ(CredentialRowModel::deleteMessage(item("", T::file)),
            "Are you sure you want to delete \"File\"? This action cannot be undone.");
  EXPECT_EQ(CredentialRowModel::deleteMessage(item("TOKEN", T::secretField)),
            "Are you sure you want to delete \"TOKEN\"? This action cannot be undone.");
}

TEST(CredentialRowRules, NamesTheLauncherRefuses) {
  using T = AppOptionType;
  // An empty name is not refused, so a new row shows no error. Accented letters are refused here
  // although the parser takes them as keys from pasted text.
  struct Case {
    AppOption option;
    bool refused;
  } cases[] = {
      {item("aws profile", T::dropdown), false},  // the launcher makes it AWS_PROFILE
      {item("X=1; rm -rf ~", T::textField), true}, {item("MY-VAR", T::secretField), true},
      {item("1PASSWORD", T::folder), true},        {item("\xC3\x89T\xC3\x89", T::textField), true},
      {item("MY-FILE", T::file), false},  // a file item names no variable
      {item("", T::secretField), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CredentialRowModel::hasRefusedVariableName(c.option), c.refused) << c.option.name;
}

TEST(CredentialRowRules, PathStatus) {
  files::TemporaryDirectory dir;
  ASSERT_TRUE(files::writeAtomically(dir.path() / "a.env", "A=1"));
  // A pipe exists on disk but is no regular file. The assertion matters: were the pipe not
  // created, its case below would pass merely because the path is missing.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  const std::string folder = dir.path().string();
  using T = AppOptionType;
  // Found means that the path exists and is of the option's kind: a folder fails for a file item
  // and a file fails for a folder item. The name is the last path component even after a trailing
  // slash, where std::filesystem's own filename() would be empty.
  struct Case {
    AppOption option;
    bool found;
    std::string name;
  } cases[] = {
      {item("F", T::file, folder + "/a.env"), true, "a.env"},
      {item("F", T::file, folder + "/missing.env"), false, "missing.env"},
      {item("F", T::file, folder + "/pipe"), false, "pipe"},
      {item("F", T::file, folder), false, dir.path().filename().string()},
      {item("D", T::folder, folder + "/"), true, dir.path().filename().string()},
      {item("D", T::folder, folder + "/a.env"), false, "a.env"},
  };
  for (const auto& c : cases) {
    auto status = CredentialRowModel::pathStatus(c.option);
    ASSERT_TRUE(status) << c.option.value;
    EXPECT_EQ(status->found, c.found) << c.option.value;
    EXPECT_EQ(status->name, c.name) << c.option.value;
  }
  // An empty path or a type other than file and folder has no status at all, which differs from a
  // status of not found.
  EXPECT_FALSE(CredentialRowModel::pathStatus(item("F", T::file, "")));
  EXPECT_FALSE(CredentialRowModel::pathStatus(item("X", T::textField, folder)));
}

// The option is declared before the model because members are built in that order and the model's
// binding refers to it.
struct CredentialRowModelTest : ::testing::Test {
  AppOption option = item("", AppOptionType::textField);
  std::vector<std::vector<AppOption>> pasted;
  int deletes = 0;
  CredentialRowModel model{Binding<AppOption>::to(option), [this] { ++deletes; },
                           [this](const std::vector<AppOption>& items) { pasted.push_back(items); }};
};

TEST_F(CredentialRowModelTest, PastedBlocks) {
  struct Case {
    const char* why;
    std::string name;
    std::string value;
    bool handler;
    std::string newValue;
    Pairs row;  // name and value afterwards
    // One entry for each call of the paste handler. An empty list means that the handler was not
    // called, not that it was called with no variables.
    std::vector<Pairs> handed;
    std::optional<std::string> toast;
  } cases[] = {
      {"unnamed, two variables",
       "",
       "",
       true,
       "A=1\nB=2",
       {{"A", "1"}},
       {{{"B", "2"}}},
       "Parsed 2 variables from clipboard"},
      {"unnamed, one variable", "", "", true, "A=1\n", {{"A", "1"}}, {}, "Parsed 1 variable from clipboard"},
      {"named: its value stays, all are appended",
       "KEEP",
       "old",
       true,
       "A=1\nB=2",
       {{"KEEP", "old"}},
       {{{"A", "1"}, {"B", "2"}}},
       "Parsed 2 variables from clipboard"},
      {"named, one variable",
       "KEEP",
       "old",
       true,
       "A=1\n# c",
       {{"KEEP", "old"}},
       {{{"A", "1"}}},
       "Parsed 1 variable from clipboard"},
      {"no line feed: a plain edit", "", "", true, "A=1", {{"", "A=1"}}, {}, std::nullopt},
      {"nothing parses: a plain edit", "", "", true, "# x\nno", {{"", "# x\nno"}}, {}, std::nullopt},
      {"no handler: a plain edit", "", "", false, "A=1\nB=2", {{"", "A=1\nB=2"}}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    option = item(c.name, AppOptionType::textField, c.value);
    pasted.clear();
    CredentialRowModel row(Binding<AppOption>::to(option), nullptr,
                           c.handler ? CredentialRowModel::PasteHandler(
                                           [this](const std::vector<AppOption>& items) { pasted.push_back(items); })
                                     : nullptr);
    // Taken before the edit: the first pasted variable must fill the row that is there and keep
    // its id, not replace it with the parsed option.
    const Uuid id = option.id;
    row.handleValueChange(c.newValue);
    EXPECT_EQ((Pairs{{option.name, option.value}}), c.row) << c.why;
    EXPECT_EQ(option.id, id) << c.why;
    EXPECT_TRUE(option.isEnabled) << c.why;
    std::vector<Pairs> handed;
    for (const auto& p : pasted) handed.push_back(pairsOf(p));
    EXPECT_EQ(handed, c.handed) << c.why;
    EXPECT_EQ(row.lastPasteToast(), c.toast) << c.why;
  }
}

TEST_F(CredentialRowModelTest, KeyFieldUpperCasesAndStaysWhileFocused) {
  model.setKeyFieldFocused(true);
  std::string typed;
  // Each letter is added to the name as the model left it: after "d" the name is "D", so the next
  // text is "Da". The key field has to stay although the name is no longer empty, or typing would
  // break off after one letter.
  for (char c : std::string("database_url")) {
    typed = option.name + c;
    model.editKey(typed);
    EXPECT_EQ(model.nameForm(), CredentialRowModel::NameForm::keyField);
  }
  EXPECT_EQ(option.name, "DATABASE_URL");
  // The literal is split because a \x escape swallows following hex digits, and "e" is one.
  // Upper-casing turns the one letter ß into SS, so the name gets longer.
  model.editKey(
      "stra\xC3\x9F"
      "e");
  EXPECT_EQ(option.name, "STRASSE");
  model.setKeyFieldFocused(false);
  EXPECT_EQ(model.nameForm(), CredentialRowModel::NameForm::label);

  // Renaming afterwards keeps the case as typed.
  model.beginEditingName();
  EXPECT_EQ(model.nameForm(), CredentialRowModel::NameForm::nameField);
  model.editName("lower");
  model.endEditingName();
  EXPECT_EQ(option.name, "lower");
  EXPECT_EQ(model.nameForm(), CredentialRowModel::NameForm::label);
}

TEST_F(CredentialRowModelTest, WritesNothingToTheLog) {
  // The capture starts before the steps that handle secret text, and the delete count at the end
  // proves that the last of them really ran.
  log::Capture capture;
  option = item("", AppOptionType::textField);
  model.handleValueChange("TOKEN=s3cr3t-value\nOTHER=s3cr3t-two");
  model.toggleSecretShown();
  model.editValue("s3cr3t-three");
  model.confirmDelete();
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(deletes, 1);
}

}  // namespace
}  // namespace lw

/*
 * Checks the environment section's logic without widgets, on plain vectors reached through
 * bindings. The catalogue part goes from search text to filtered entries, then to sorted
 * categories and groups, and from an entry to a new option. The model part shares one list and one
 * request flag with its owner: appeared() must come first, and takeAddRequest() then turns a
 * raised flag into one opening of the picker. The last test covers a binding to a single list
 * element, found by its id, that outlives the element.
 */
#include "ui/pickers/environment_picker_model.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

std::vector<std::string> namesOf(const std::vector<EnvironmentItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.name);
  return out;
}

TEST(EnvironmentCatalogue, Search) {
  const auto& all = environmentCatalogue();
  struct Case {
    std::string search;
    std::vector<std::string> names;
  } cases[] = {
      {"", {"Set AWS Profile", "Load .env file", "Custom env var"}},
      {"aws", {"Set AWS Profile"}},
      {"AwS", {"Set AWS Profile"}},
      {"env", {"Set AWS Profile", "Load .env file", "Custom env var"}},
      {"paste", {"Custom env var"}},
      {"cloud", {}},
      {"  aws", {}},  // used as typed, not trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(namesOf(filteredItems(all, c.search)), c.names) << c.search;
  // No entries left means no categories, so a search without hits leaves no heading behind.
  EXPECT_EQ(sortedCategories(filteredItems(all, "cloud")), std::vector<std::string>{});
}

TEST(EnvironmentCatalogue, GroupsInCodePointOrder) {
  std::vector<EnvironmentItem> items{{"b1", AppOptionType::file, "", "", "beta"},
                                     {"A1", AppOptionType::file, "", "", "Zulu"},
                                     {"b2", AppOptionType::file, "", "", "beta"},
                                     {"e1", AppOptionType::file, "", "", "\xC3\xA9"},
                                     {"e2", AppOptionType::file, "", "", "e\xCC\x81x"}};
  // Capitals sort before small letters, so Zulu precedes beta. The last two differ in form: one is
  // a composed é, the other e plus a combining accent, then x. By raw code points the plain e
  // would come first; with both in the same normal form the second is é followed by x, the longer
  // text, and sorts last.
  EXPECT_EQ(sortedCategories(items), (std::vector<std::string>{"Zulu", "beta", "\xC3\xA9", "e\xCC\x81x"}));
  // Entries of one category keep their input order, even with another entry between them.
  EXPECT_EQ(namesOf(itemsByCategory(items)["beta"]), (std::vector<std::string>{"b1", "b2"}));
}

TEST(EnvironmentCatalogue, NewItems) {
  struct Case {
    std::string entry;
    std::string name;
    AppOptionType type;
  } cases[] = {{"Set AWS Profile", "AWS_PROFILE", AppOptionType::dropdown},
               {"Load .env file", "Load .env file", AppOptionType::file},
               {"Custom env var", "", AppOptionType::textField}};
  for (const auto& c : cases) {
    auto entry = std::find_if(environmentCatalogue().begin(), environmentCatalogue().end(),
                              [&](const EnvironmentItem& i) { return i.name == c.entry; });
    // ASSERT, because the iterator is dereferenced next and a missing entry must stop the test.
    ASSERT_NE(entry, environmentCatalogue().end());
    // Two options from the same entry show that each gets an id of its own.
    AppOption a = makeOption(*entry);
    AppOption b = makeOption(*entry);
    EXPECT_EQ(a.name, c.name);
    EXPECT_EQ(a.type, c.type);
    EXPECT_EQ(a.value, "");
    EXPECT_TRUE(a.isEnabled);
    EXPECT_NE(a.id, b.id);
  }
}

// The list and flag are declared before the model because its bindings refer to them.
struct EnvironmentPickerModelTest : ::testing::Test {
  std::vector<AppOption> credentials;
  bool request = false;
  EnvironmentPickerModel model{Binding<std::vector<AppOption>>::to(credentials), Binding<bool>::to(request)};

  static AppOption named(std::string name) {
    return {Uuid::random(), std::move(name), AppOptionType::textField, "", true};
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : credentials) out.push_back(c.name);
    return out;
  }
};

TEST_F(EnvironmentPickerModelTest, AddRequestIsEdgeTriggeredAfterFirstShow) {
  request = true;
  model.appeared();
  EXPECT_FALSE(model.takeAddRequest()) << "a request standing before the first show is not one";
  EXPECT_FALSE(model.showingEnvironmentPicker());
  // The second round shows that lowering the flag makes the next raise count as new, even after
  // the picker was shown once.
  for (int round = 0; round < 2; ++round) {
    request = true;
    EXPECT_TRUE(model.takeAddRequest());
    EXPECT_TRUE(model.showingEnvironmentPicker());
    EXPECT_FALSE(request);
    // Taking a request uses it up.
    EXPECT_FALSE(model.takeAddRequest());
    model.setShowingEnvironmentPicker(false);
  }

  // An owner may leave out the request flag: with an empty binding there is simply never a
  // request.
  EnvironmentPickerModel without{Binding<std::vector<AppOption>>::to(credentials), Binding<bool>{}};
  without.appeared();
  EXPECT_FALSE(without.takeAddRequest());
}

TEST_F(EnvironmentPickerModelTest, DeleteByIdPasteAndAdd) {
  credentials = {named("A"), named("B"), named("C")};
  // A copy, since deleting changes the vector the element sits in.
  const AppOption b = credentials[1];
  model.deleteItem(b.id);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
  // Items are told apart by id, so a second "A" is appended rather than merged with the first.
  model.appendPastedItems({named("A"), named("D")});
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "A", "D"}));

  // Raised first so that addItem can be seen to lower it.
  model.setShowingEnvironmentPicker(true);
  model.addItem(environmentCatalogue().front());
  EXPECT_EQ(credentials.back().name, "AWS_PROFILE");
  EXPECT_FALSE(model.showingEnvironmentPicker());
}

TEST(ElementBinding, WritesNothingOnceTheElementIsGone) {
  std::vector<AppOption> list{{Uuid::random(), "A", AppOptionType::textField, "1", true},
                              {Uuid::random(), "B", AppOptionType::textField, "2", true}};
  int writes = 0;
  Binding<std::vector<AppOption>> whole{[&] { return list; },
                                        [&](const std::vector<AppOption>& v) {
                                          ++writes;
                                          list = v;
                                        }};
  // Bound to the id of B, not to its position in the list.
  auto second = elementBinding(whole, list[1].id);
  AppOption b = second();
  b.value = "changed";
  second.set(b);
  EXPECT_EQ(list[1].value, "changed");
  // Removed directly and not through the binding, so the write count stays at 1.
  list.erase(list.begin() + 1);
  b.value = "again";
  // The id is no longer found, so this neither writes the list nor puts B back.
  second.set(b);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(list.size(), 1u);
  // Reading still gives a value after the removal: "changed" from the write that took effect, not
  // the dropped "again".
  EXPECT_EQ(second().value, "changed") << "the last value seen";
}

}  // namespace
}  // namespace lw

/*
 * Checks the text a dragged URL row carries, how a drop reads it back into a source index, and how
 * a move rewrites the list. The payload tests need just an index and a scope, while the move tests
 * bind the row to a small list that records what is written to it. A move is judged by its
 * sequence of writes and its completion count as well as by the final order.
 */
#include "ui/pickers/draggable_url_row_model.h"

#include <gtest/gtest.h>

#include "model/browser_group.h"

namespace lw {
namespace {

using EditorPickerViews::DraggableURLRowArgs;

DraggableURLRowArgs rowAt(int index, std::optional<int> scope) {
  DraggableURLRowArgs row;
  row.index = index;
  row.dragScope = scope;
  return row;
}

TEST(DraggableURLRow, PayloadIsScopeBarIndexOrTheIndexAlone) {
  EXPECT_EQ(DraggableURLRow::dragPayload(rowAt(5, 3)), "3|5");
  EXPECT_EQ(DraggableURLRow::dragPayload(rowAt(5, std::nullopt)), "5");
  EXPECT_EQ(DraggableURLRow::dragPayload(rowAt(0, 0)), "0|0");
}

// A payload counts only if its shape and its scope both fit the receiving row. On a row of scope
// 3, "3|5" gives 5, while "2|5" and a bare "5" give nothing. "03|5" also gives 5, so the scope is
// compared as a number and not as text. Signs, spaces, trailing parts and a number too large for
// an int all give nothing.
TEST(DraggableURLRow, SourceIndexAcceptsOnlyThisListsPayload) {
  struct Case {
    std::optional<int> scope;
    const char* payload;
    std::optional<int> source;
  } cases[] = {
      {3, "3|5", 5},
      {std::nullopt, "5", 5},
      {0, "0|0", 0},
      {3, "2|5", std::nullopt},             // another window
      {3, "5", std::nullopt},               // an unscoped payload on a scoped row
      {std::nullopt, "3|5", std::nullopt},  // a scoped payload on an unscoped row
      {std::nullopt, "", std::nullopt},
      {3, "", std::nullopt},
      {3, "|", std::nullopt},
      {3, "3|", std::nullopt},
      {3, "|5", std::nullopt},
      {std::nullopt, "a", std::nullopt},
      {3, "3|5|6", std::nullopt},
      {std::nullopt, " 5", std::nullopt},
      {std::nullopt, "5 ", std::nullopt},
      {std::nullopt, "+5", std::nullopt},
      {std::nullopt, "-1", std::nullopt},
      {std::nullopt, "99999999999999999999", std::nullopt},
      {3, "3|x5", std::nullopt},
      {3, "03|5", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("payload \"") + c.payload + "\" scope " + (c.scope ? std::to_string(*c.scope) : "none"));
    EXPECT_EQ(DraggableURLRow::sourceIndex(rowAt(1, c.scope), c.payload), c.source);
  }
}

// Plays the owner of the list: reads return the current URLs, and writes replace them and are also
// logged in order. The closures hold this object's address, so it must outlive the row arguments
// made from it.
struct BoundList {
  URLList urls{"A", "B", "C", "D"};
  std::vector<URLList> writes;
  int completed = 0;

  DraggableURLRowArgs row(int index) {
    DraggableURLRowArgs r = rowAt(index, std::nullopt);
    r.urls = {[this] { return urls; },
              [this](const URLList& list) {
                urls = list;
                writes.push_back(list);
              }};
    r.onMoveCompleted = [this] { ++completed; };
    return r;
  }
};

// The first write takes the URL out and the second puts it back. For "D on B" the source is 3 and
// the destination 1: the writes are A B C, then A D B C. For "A on C", taking A out shifts C from
// 2 to 1, so A goes in at 1 and the result is B A C D. Moves that change nothing still make both
// writes and complete once.
TEST(DraggableURLRow, MoveURLPutsTheURLBeforeTheDropRowWithTwoWrites) {
  struct Case {
    const char* name;
    int source;
    int destination;
    URLList expected;
  } cases[] = {
      {"A on C", 0, 2, {"B", "A", "C", "D"}},
      {"D on B", 3, 1, {"A", "D", "B", "C"}},
      {"onto the next row", 1, 2, {"A", "B", "C", "D"}},
      {"onto itself", 2, 2, {"A", "B", "C", "D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundList list;
    DraggableURLRow::moveURL(list.row(c.destination), c.source);
    EXPECT_EQ(list.urls, c.expected);
    ASSERT_EQ(list.writes.size(), 2u);
    URLList without{"A", "B", "C", "D"};
    without.erase(without.begin() + c.source);
    EXPECT_EQ(list.writes[0], without);
    EXPECT_EQ(list.completed, 1);
  }
}

// The list holds indices 0 to 3, so 4, -1 and 5 name no row. Such a move must stop before its
// first write, or the removed URL would be lost from the list.
TEST(DraggableURLRow, MoveURLWithStaleIndicesWritesNothing) {
  struct Case {
    const char* name;
    int source;
    int destination;
  } cases[] = {
      {"source past the end", 4, 1},
      {"negative source", -1, 1},
      {"destination past the end", 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundList list;
    DraggableURLRow::moveURL(list.row(c.destination), c.source);
    EXPECT_EQ(list.urls, (URLList{"A", "B", "C", "D"}));
    EXPECT_TRUE(list.writes.empty());
    EXPECT_EQ(list.completed, 0);
  }
}

}  // namespace
}  // namespace lw

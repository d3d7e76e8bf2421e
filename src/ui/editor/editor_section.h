#pragma once
// The pieces every section of the workspace editor is made of: the card with its header, views
// that read their data through bindings and redraw on `refresh`, and lists of rows kept per item
// id so a row (and the field being typed in) survives each round trip through the store.

#include <QFrame>
#include <QLabel>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "base/uuid.h"

class QVBoxLayout;
class QHBoxLayout;

namespace lw {

// A view over bindings; `refresh` reads them again and changes only what differs.
class BoundView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual void refresh() = 0;
};

// Symbol, upper-cased title, an optional count badge, then the trailing view (an add button).
class SectionHeader final : public QWidget {
  Q_OBJECT
 public:
  SectionHeader(const char* symbol, const QString& title, bool showsCount, QWidget* trailing, QWidget* parent);
  void setCount(std::size_t count);
  QLabel* countBadge() const { return count_; }
  QLabel* title() const { return title_; }

 private:
  QLabel* title_;
  QLabel* count_ = nullptr;
};

// One rounded card: the header, then the content column.
class SectionCard : public QFrame {
  Q_OBJECT
 public:
  SectionCard(const char* symbol, const QString& title, bool showsCount, QWidget* trailing, QWidget* parent);
  SectionHeader* header() const { return header_; }
  QVBoxLayout* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SectionHeader* header_;
  QVBoxLayout* content_;
};

// The empty state of a list card: a large faint symbol over two lines of text.
QWidget* sectionEmptyState(const char* symbol, const QString& title, const QString& subtitle, QWidget* parent);

// Sets a label's text only when it differs.
void setTextIfChanged(QLabel* label, const QString& text);

// Rows of one list in a column, one per item, kept per (id, occurrence of that id). `sync` makes
// the missing rows, refreshes the kept ones in place, puts them in the list's order and lets the
// rest go later (a row may be inside its own button's signal).
class KeyedRows {
 public:
  using Key = std::pair<Uuid, int>;
  using Factory = std::function<BoundView*(const Uuid& id, int occurrence)>;

  KeyedRows(QVBoxLayout* column, int firstIndex = 0) : column_(column), first_(firstIndex) {}
  void sync(const std::vector<Uuid>& ids, const Factory& make);
  std::vector<BoundView*> rows() const;

 private:
  QVBoxLayout* column_;
  int first_;
  std::vector<std::pair<Key, BoundView*>> rows_;
};

// The occurrence of each id among the ids before it: [a, b, a] gives [0, 0, 1].
std::vector<int> occurrences(const std::vector<Uuid>& ids);

// The `occurrence`-th item with `id` in a list, or null.
template <class T>
T* findOccurrence(std::vector<T>& items, const Uuid& id, int occurrence) {
  for (auto& item : items)
    if (item.id == id && occurrence-- == 0) return &item;
  return nullptr;
}

template <class T>
std::vector<Uuid> idsOf(const std::vector<T>& items) {
  std::vector<Uuid> ids;
  ids.reserve(items.size());
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}

}  // namespace lw

#pragma once
// The sidebar's workspace list as a model and a painter: one light record per workspace, each row
// drawn when it comes into view, so ten thousand workspaces cost no more widgets than ten. The row
// shows the icon in its colour, the name (medium when selected) and the summary line with the hotkey,
// as ProfileSidebarRow does; the row being renamed gets that widget as its index widget.

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

#include "base/uuid.h"

namespace lw {

struct BrowserProfile;

class WorkspaceListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { IdRole = Qt::UserRole + 1, IconRole, ColorRole, SummaryRole, HotkeyRole };

  // A drag asks to move rows [first, last] before `destination` (positions before the move).
  using MoveRequest = std::function<void(int first, int last, int destination)>;

  explicit WorkspaceListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void setMoveRequest(MoveRequest request) { moveRequest_ = std::move(request); }
  // The rows for `profiles`: the same workspaces in the same order only change what they show;
  // anything else resets the list.
  void setWorkspaces(const std::vector<BrowserProfile>& profiles);
  const std::vector<Uuid>& ids() const { return ids_; }
  std::optional<Uuid> idAt(int row) const;
  int rowOf(const Uuid& id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                int destinationChild) override;

 private:
  struct Row {
    QString name;
    std::string icon;
    QColor color;
    QString summary;
    QString hotkey;  // empty when none
    QString accessible;
    bool operator==(const Row&) const = default;
  };
  static Row rowFor(const BrowserProfile& profile);

  std::vector<Uuid> ids_;
  std::vector<Row> rows_;
  MoveRequest moveRequest_;
};

class WorkspaceRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 48;
  static constexpr int kMargin = 12;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The width the row takes to show its name and summary line whole, margins included.
  static int wholeWidth(const QFont& font, const QModelIndex& index);

 private:
  // Each symbol in each colour is drawn once.
  QPixmap symbol(const std::string& name, int side, const QColor& color, qreal ratio) const;
  mutable QHash<QString, QPixmap> symbols_;
};

}  // namespace lw

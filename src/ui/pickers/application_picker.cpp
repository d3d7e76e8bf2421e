/*
 * Draws the applications as a column of rows and passes dropped files to the model. The model
 * writes through a wrapped binding that refreshes the section after each set, while rows and the
 * application list get the plain binding. A refresh first serves a pending add request, then
 * matches the rows to the current ids. Drops are copied out of the event and handled later from
 * the event loop. Callbacks given to the model's dependencies, the list sheet and the event loop
 * hold a QPointer, since the widget may be gone when they run.
 */
#include "ui/pickers/application_picker.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/common/symbol_icon.h"
#include "ui/pickers/editor_picker_views.h"

namespace lw {

namespace {

QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

// The local files a drag carries, in its order.
std::vector<std::string> localFiles(const QMimeData* data) {
  // URLs that are not local files are skipped, so a drag of web links alone gives an empty list
  // and is refused by the handlers below.
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  return paths;
}

// Shown over the section while files are dragged over it; it takes no clicks.
class DropOverlay final : public QWidget {
 public:
  explicit DropOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName("dropOverlay");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    const QColor accent = palette().color(QPalette::Highlight);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(tintedSymbol("plus.app", 14, accent, devicePixelRatioF()));
    line->addWidget(symbol);
    auto* text = new QLabel(tr("Drop a project file to add its app"), this);
    text->setObjectName("dropOverlayText");
    text->setFont(sized(font(), 13, QFont::Medium));
    QPalette tint = text->palette();
    tint.setColor(QPalette::WindowText, accent);
    text->setPalette(tint);
    line->addWidget(text);
    line->addStretch(1);
    column->addLayout(line);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor fill = accent;
    fill.setAlphaF(0.08);
    // A pen of width 2 reaches 1 to each side of its path. In a 200 by 40 widget the path runs
    // from 1 to 199 and 1 to 39, so the stroke ends exactly at the widget's edge instead of being
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);  // the border inside the box
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, fill);
    QPen pen(accent, 2);
    pen.setDashPattern({3, 3});  // 6 on, 6 off at a width of 2
    painter.setPen(pen);
    painter.drawPath(shape);
  }
};

QWidget* makeEmptyRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName("noApplications");
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 18, 0, 18);
  line->setSpacing(10);
  auto* symbol = new QLabel(row);
  symbol->setPixmap(
      tintedSymbol("app.dashed", 16, row->palette().color(QPalette::PlaceholderText), row->devicePixelRatioF()));
  line->addWidget(symbol);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(QWidget::tr("No applications configured"), row);
  title->setFont(sized(title->font(), 14));
  title->setForegroundRole(QPalette::PlaceholderText);
  texts->addWidget(title);
  auto* hint = new QLabel(QWidget::tr("Drag a project file here, or click Add"), row);
  hint->setFont(sized(hint->font(), 12));
  QPalette faint = hint->palette();
  QColor color = faint.color(QPalette::PlaceholderText);
  // Scales the palette's own alpha rather than replacing it: a placeholder colour at 0.5 becomes
  // 0.4, so the hint stays fainter than the title.
  color.setAlphaF(color.alphaF() * 0.8);
  faint.setColor(QPalette::WindowText, color);
  hint->setPalette(faint);
  texts->addWidget(hint);
  line->addLayout(texts);
  line->addStretch(1);
  return row;
}

}  // namespace

ApplicationPicker::ApplicationPicker(Binding<std::vector<ApplicationInfo>> applications,
                                     std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts,
                                     Binding<bool> addRequest, bool showsAddButton, ApplicationPickerServices services,
                                     QWidget* parent)
    : BoundView(parent),
      applications_(std::move(applications)),
      spaceLayouts_(std::move(spaceLayouts)),
      services_(std::move(services)) {
  setObjectName("applicationPicker");
  setAcceptDrops(true);
  QPointer<ApplicationPicker> self(this);
  // Every change the section makes is drawn at once; the editor saves it through the binding.
  Binding<std::vector<ApplicationInfo>> drawn{applications_.get, [self, set = applications_.set](const auto& apps) {
                                                set(apps);
                                                // Tested after the set, because the set runs the
                                                // owner's code and this widget may not outlive it.
                                                if (self) self->refresh();
                                              }};
  model_ = std::make_unique<ApplicationPickerModel>(ApplicationPickerModel::Dependencies{
      drawn, std::move(addRequest),
      [self](const std::string& item, std::function<void(std::optional<OpeningApplication>)> answer) {
        // Without a lookup service the answer is none, which makes the model ask the user instead.
        // The callback has to be answered either way, or the model's drop queue would wait on this
        // item.
        if (self && self->services_.defaultApplication)
          self->services_.defaultApplication(item, std::move(answer));
        else
          answer(std::nullopt);
      },
      [self](const std::string& item) -> std::optional<OpeningApplication> {
        if (!self || !self->services_.chooseApplication) return std::nullopt;
        return self->services_.chooseApplication(self->window(), item);
      }});

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  int first = 0;
  if (showsAddButton) {
    auto* addRow = new QHBoxLayout;
    addRow->addStretch(1);
    addRow->addWidget(EditorPickerViews::sectionAddButton([this] { openApplicationList(); }, false, this));
    column_->addLayout(addRow);
    first = 1;
  }
  empty_ = makeEmptyRow(this);
  column_->addWidget(empty_);
  // The number counts the layout items above the application rows: the empty row alone gives 1,
  // the add button's line and the empty row give 2. Another fixed item above the rows must be
  // counted here too.
  rows_.emplace(column_, first + 1);
  // The overlay is in no layout, so its geometry is set by hand when a drag enters and when the
  // section is resized.
  overlay_ = new DropOverlay(this);
  overlay_->hide();
  // Must come before the first refresh: it clears a request that was already standing, so building
  // the section does not open the list.
  model_->appeared();
  refresh();
}

void ApplicationPicker::refresh() {
  // The model only detects the request and raises its flag; presenting the list happens here. The
  // applications are read afterwards, so changes made while the list was being presented are
  // included.
  if (model_->takeAddRequest()) openApplicationList();
  const auto apps = applications_();
  std::vector<Uuid> ids;
  for (const auto& app : apps) ids.push_back(app.id);
  empty_->setVisible(ids.empty());
  // The row gets an element binding on the plain list, so its own edits do not pass through the
  // wrapped binding and refresh the whole section. The delete callback captures the id by value,
  // as positions shift when entries go.
  rows_->sync(ids, [this](const Uuid& id, int) -> BoundView* {
    return new ApplicationRow(
        elementBinding(applications_, id),
        [this, id] {
          model_->removeApplication(id);
          refresh();
        },
        spaceLayouts_, services_.rows, this);
  });
}

void ApplicationPicker::openApplicationList() {
  model_->openApplicationList();
  // With nothing to present, the flag raised just above is lowered again at once.
  if (!services_.presentApplicationList) return model_->applicationListClosed();
  QPointer<ApplicationPicker> self(this);
  // The sheet writes through the plain binding, which does not redraw this section, so its changes
  // are picked up by the refresh on closing.
  services_.presentApplicationList(applications_, this, [self] {
    if (!self) return;
    self->model_->applicationListClosed();
    self->refresh();
  });
}

void ApplicationPicker::dragEnterEvent(QDragEnterEvent* event) {
  if (localFiles(event->mimeData()).empty()) return event->ignore();
  event->acceptProposedAction();
  overlay_->setGeometry(rect());
  // Rows created after the overlay are stacked above it, so it is raised each time it is shown.
  overlay_->raise();
  overlay_->show();
}

void ApplicationPicker::dragLeaveEvent(QDragLeaveEvent* event) {
  overlay_->hide();
  event->accept();
}

void ApplicationPicker::dropEvent(QDropEvent* event) {
  // A drop is not followed by a leave event, so the overlay has to be hidden here as well.
  overlay_->hide();
  // The drag's data is gone once the drop returns: the paths are copied now and handled later.
  std::vector<std::string> paths = localFiles(event->mimeData());
  if (paths.empty()) return event->ignore();
  event->acceptProposedAction();
  QPointer<ApplicationPicker> self(this);
  // Handling may open a modal chooser. Queued, it starts after this handler has returned, not
  // inside the drag and drop exchange.
  QMetaObject::invokeMethod(
      this,
      [self, paths = std::move(paths)] {
        if (self) self->model_->handleDrop(paths);
      },
      Qt::QueuedConnection);
}

void ApplicationPicker::resizeEvent(QResizeEvent* event) {
  BoundView::resizeEvent(event);
  overlay_->setGeometry(rect());
}

}  // namespace lw

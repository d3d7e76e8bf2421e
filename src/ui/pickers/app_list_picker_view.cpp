/*
 * Builds and runs the dialogs that list applications, from the hover-painted row to the functions
 * that open a sheet. A sheet owns its model and starts the scan when first shown; the scan's
 * answer, like each change of the search text, leads to `refresh`, which picks the loading view,
 * the empty state or the list. A click on a row goes to the model's `select`, whose `onDismiss`
 * accepts the dialog, while the header's callback rejects it. The sheets share one set of
 * services, which has to be installed with `setServices` before a sheet can be presented.
 */
#include "ui/pickers/app_list_picker_view.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "base/log.h"
#include "ui/common/app_icon_provider.h"
#include "ui/common/middle_elided_label.h"
#include "ui/pickers/picker_sheet_kit.h"

namespace lw {

namespace {

constexpr int kIconBox = 30;
constexpr int kIconSize = 28;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QColor withAlpha(QColor color, qreal opacity) {
  color.setAlphaF(opacity);
  return color;
}

QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

// The application's icon in a rounded box, looked up the first time it is drawn.
class LazyAppIcon final : public QWidget {
 public:
  LazyAppIcon(std::string path, QWidget* parent) : QWidget(parent), path_(std::move(path)) {
    setFixedSize(kIconBox, kIconBox);
  }
  bool loaded() const { return loaded_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Reading the icon here rather than in the constructor spares the lookup for rows that are
    // never scrolled into view. The flag is set whatever came back, so a missing icon is not
    // looked up again at each repaint.
    if (!loaded_) {
      icon_ = AppIconProvider::applicationIcon(path_);
      loaded_ = true;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    // The device pixel ratio asks for enough pixels for the screen: at a ratio of 2, the 28-point
    // icon is requested at up to 56 pixels a side.
    const QPixmap pixmap = icon_.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF());
    painter.drawPixmap(rect(), pixmap);
  }

 private:
  std::string path_;
  QIcon icon_;
  bool loaded_ = false;
};

// The "Add" badge's box: accent fill, outlined while its row is hovered.
class BadgeBox final : public QWidget {
 public:
  explicit BadgeBox(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(new PickerAddBadge(this));
  }
  void setHover(qreal amount) {
    hover_ = amount;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // A 1-pixel pen is centred on its path, so the box is pulled in by half a pixel to keep the
    // outline from being cut at the widget's edge.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // `hover_` runs from 0 to 1 and scales both opacities: the fill goes from 0.08 to 0.15 and the
    // outline from nothing to 0.3. Halfway, at 0.5, they are 0.115 and 0.15.
    painter.fillPath(box, withAlpha(accent(palette()), 0.08 + 0.07 * hover_));
    if (hover_ > 0) {
      painter.setPen(QPen(withAlpha(accent(palette()), 0.3 * hover_), 1));
      painter.drawPath(box);
    }
  }

 private:
  qreal hover_ = 0;
};

// The loading view: a spinning indicator on a faint blue circle over "Loading applications...".
QWidget* makeLoadingView(QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName("appListLoading");
  auto* column = new QVBoxLayout(view);
  column->setSpacing(16);
  column->addStretch(1);
  auto* circle = new QWidget(view);
  circle->setFixedSize(60, 60);
  circle->setStyleSheet("background: rgba(0, 122, 255, 0.1); border-radius: 30px;");
  auto* busy = new QProgressBar(circle);
  busy->setRange(0, 0);  // indeterminate
  busy->setTextVisible(false);
  busy->setGeometry(12, 26, 36, 8);
  column->addWidget(circle, 0, Qt::AlignHCenter);
  QLabel* text = pickerTextLabel(QObject::tr("Loading applications..."), 14, QFont::Medium, view);
  setSecondaryText(text);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

// The one slot behind `AppListSheet::setServices` and `services`. It is created empty on first
// use, so it does not depend on the order in which statics are initialised.
std::shared_ptr<const AppListServices>& installedServices() {
  static std::shared_ptr<const AppListServices> services;
  return services;
}

// Opens a `Sheet` without blocking. `args` are what its constructor takes between the services and
// the parent, and `what` only names the sheet in the log. Without services nothing opens, but
// `onClosed` still runs, so a caller waiting for it is not left hanging.
template <class Sheet, class... Args>
void presentSheet(QWidget* parent, std::function<void()> onClosed, const char* what, Args&&... args) {
  auto services = AppListSheet::services();
  if (!services) {
    log::event("\u2139\uFE0F", "EDITOR", std::string("the ") + what + " has no application list in this process");
    if (onClosed) onClosed();
    return;
  }
  auto* sheet = new Sheet(std::move(services), std::forward<Args>(args)..., parent);
  // Nobody keeps a pointer to the sheet: it is made with `new`, `open` returns at once, and this
  // attribute has Qt delete it after it closes.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  // `finished` is emitted on accept and on reject alike, so `onClosed` runs after a pick and after
  // a cancel.
  QObject::connect(sheet, &QDialog::finished, sheet, [onClosed = std::move(onClosed)] {
    if (onClosed) onClosed();
  });
  sheet->open();
}

}  // namespace

// ---- the row ----

AppListRowView::AppListRowView(ApplicationInfo app, std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent), app_(std::move(app)) {
  setObjectName("appListRow");
  // A long list scrolls: rows keep their height rather than share the viewport's.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(qs(app_.name));
  setToolTip(qs(app_.path));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(12);
  icon_ = new LazyAppIcon(app_.path, this);
  row->addWidget(icon_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // One line each, shortened with "…" to the row: a name at its end, a path in its middle.
  const auto sized = [this](QFont::Weight weight) {
    QFont f = font();
    f.setPointSizeF(14);
    f.setWeight(weight);
    return f;
  };
  auto* name = new MiddleElidedLabel(qs(app_.name), this, Qt::ElideRight);
  name->setFont(sized(QFont::Medium));
  name->setObjectName("appName");
  auto* path = new MiddleElidedLabel(qs(app_.path), this);
  path->setFont(sized(QFont::Normal));
  path->setObjectName("appPath");
  setSecondaryText(path);
  // The Ignored width policy lets the layout make a label narrower than its text. Without it a
  // long path would ask for its full width and widen the row instead of being shortened.
  for (QLabel* label : {static_cast<QLabel*>(name), static_cast<QLabel*>(path)}) {
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(label);
  }
  row->addLayout(texts, 1);
  // The badge has to exist before the loop below, which reaches only the children present when it
  // runs, nested ones included.
  badge_ = new BadgeBox(this);
  row->addWidget(badge_);
  // The whole row is the button: its parts take no clicks or hovers of their own.
  for (QWidget* part : findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] {
    if (onSelect) onSelect();
  });
}

// The header declares `icon_` as a plain QWidget because LazyAppIcon is local to these sources.
// The cast holds since the constructor assigns nothing else to it.
bool AppListRowView::hasLoadedIcon() const { return static_cast<const LazyAppIcon*>(icon_)->loaded(); }

// With the Fixed vertical policy set in the constructor, the height given here is the height the
// row gets.
QSize AppListRowView::sizeHint() const { return layout()->sizeHint(); }

// Draws only the hover box; the child widgets paint themselves over it, and a row that is not
// hovered shows the list's own background.
void AppListRowView::paintEvent(QPaintEvent*) {
  if (!isHovered_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.fillPath(box, palette().color(QPalette::Window));
  painter.setPen(QPen(withAlpha(Qt::gray, 0.2), 1));
  painter.drawPath(box);
}

void AppListRowView::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  setHovered(true);
}

void AppListRowView::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  setHovered(false);
}

void AppListRowView::setHovered(bool hovered) {
  // Without this test a repeated call with the same state would start the fade over.
  if (hovered == isHovered_) return;
  isHovered_ = hovered;
  update();
  // The badge eases over 0.15 s.
  auto* fade = new QVariantAnimation(this);
  fade->setDuration(150);
  fade->setEasingCurve(QEasingCurve::InOutQuad);
  fade->setStartValue(hovered ? 0.0 : 1.0);
  fade->setEndValue(hovered ? 1.0 : 0.0);
  auto* badge = static_cast<BadgeBox*>(badge_);
  connect(fade, &QVariantAnimation::valueChanged, badge, [badge](const QVariant& v) { badge->setHover(v.toReal()); });
  // Each change of hover makes a new animation, which frees itself at its end. The row is its
  // parent, so one still running goes away with the row.
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- the sheet ----

void AppListSheet::setServices(std::shared_ptr<const AppListServices> services) {
  // Replacing the services affects only sheets made later: an open one holds its own shared
  // pointer.
  installedServices() = std::move(services);
}

std::shared_ptr<const AppListServices> AppListSheet::services() { return installedServices(); }

AppListSheet::AppListSheet(std::shared_ptr<const AppListServices> services, std::unique_ptr<AppListSheetModel> model,
                           const QString& title, const QString& subtitle, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), model_(std::move(model)) {
  setObjectName("appListSheet");
  setWindowTitle(title);
  resize(520, 600);
  // Capturing `this` is sound because the sheet owns the model, so the callback cannot outlive the
  // dialog it closes.
  model_->onDismiss = [this] { accept(); };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Built ahead of the header, which takes it as a constructor argument.
  search_ = new PickerSearchRow(tr("Search applications..."), this);
  header_ = new PickerSheetHeader(
      title, subtitle, [this] { reject(); }, search_, this);
  column->addWidget(header_);
  connect(search_, &PickerSearchRow::textChanged, this, [this](const QString& text) {
    model_->searchText = text.toStdString();
    refresh();
  });

  content_ = new QStackedWidget(this);
  content_->setBackgroundRole(QPalette::Base);
  content_->setAutoFillBackground(true);
  loading_ = makeLoadingView(content_);
  content_->addWidget(loading_);

  list_ = new QScrollArea(content_);
  list_->setObjectName("appList");
  list_->setWidgetResizable(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setBackgroundRole(QPalette::Base);
  rowsHolder_ = new QWidget(list_);
  rowsColumn_ = new QVBoxLayout(rowsHolder_);
  rowsColumn_->setContentsMargins(16, 12, 16, 12);
  rowsColumn_->setSpacing(1);
  // The stretch stays the last item and takes the spare height, so a short list gathers at the
  // top. Rows are inserted before it.
  rowsColumn_->addStretch(1);
  list_->setWidget(rowsHolder_);
  content_->addWidget(list_);

  empty_ = new PickerEmptyState("app.dashed", {}, {}, Qt::AlignHCenter, content_);
  empty_->setObjectName("appListEmpty");
  content_->addWidget(empty_);
  column->addWidget(content_, 1);
  // The model starts out loading, so this first call selects the loading view.
  refresh();
}

AppListSheet::~AppListSheet() = default;

QLineEdit* AppListSheet::searchField() const { return search_->field(); }

QPushButton* AppListSheet::doneButton() const { return header_->doneButton(); }

QWidget* AppListSheet::currentContent() const { return content_->currentWidget(); }

// Reads the rows back from the layout, in display order. The trailing stretch has no widget, so
// its cast yields null and it is skipped.
std::vector<AppListRowView*> AppListSheet::rows() const {
  std::vector<AppListRowView*> out;
  for (int i = 0; i < rowsColumn_->count(); ++i)
    if (auto* row = qobject_cast<AppListRowView*>(rowsColumn_->itemAt(i)->widget())) out.push_back(row);
  return out;
}

void AppListSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once; the scan runs only for the first time. The callback may
  // capture `this` because the model, destroyed with the sheet, drops an answer that comes too
  // late.
  if (loadStarted_) return;
  loadStarted_ = true;
  model_->load([this] { refresh(); });
}

void AppListSheet::refresh() {
  if (model_->isLoading()) {
    content_->setCurrentWidget(loading_);
    return;
  }
  // An empty result has two readings, told apart by the search text: nothing to offer at all, or
  // nothing that matches. Both return before `shownIds_` is touched, so the old rows stay in the
  // hidden list and are reused if the next search shows the same applications.
  const auto visible = model_->visibleApps();
  if (visible.empty()) {
    if (model_->searchText.empty())
      empty_->setTexts(tr("No Applications Found"), tr("No applications are available to add"));
    else
      empty_->setTexts(tr("No Matches"), tr("No applications match '%1'").arg(qs(model_->searchText)));
    content_->setCurrentWidget(empty_);
    return;
  }
  content_->setCurrentWidget(list_);
  std::vector<Uuid> ids;
  for (const auto& app : visible) ids.push_back(app.id);
  // Compares ids in order. If typing one more letter leaves the same applications visible, the
  // rows survive along with their loaded icons and hover state.
  if (ids == shownIds_) return;
  shownIds_ = std::move(ids);
  for (AppListRowView* row : rows()) {
    // Taken out of the layout and hidden at once, because deletion waits for the event loop; until
    // then the old row would still be counted by `rows` and drawn among the new ones.
    rowsColumn_->removeWidget(row);
    row->hide();
    row->deleteLater();  // a row may be the one whose click is running
  }
  // Only the stretch is left in the layout now, so indices 0, 1, 2 put the rows ahead of it in the
  // model's order.
  int at = 0;
  for (const auto& app : visible) {
    // The handler captures its own copy of the record, since `visible` is gone by the time a click
    // arrives.
    auto* row = new AppListRowView(
        app, [this, app] { model_->select(app); }, rowsHolder_);
    rowsColumn_->insertWidget(at++, row);
  }
}

// ---- the three sheets ----

AppListPickerView::AppListPickerView(std::shared_ptr<const AppListServices> services,
                                     Binding<std::vector<ApplicationInfo>> applications, QWidget* parent)
    : AppListSheet(services, std::make_unique<AppListPickerModel>(*services, std::move(applications)),
                   tr("Add Applications"), tr("Select applications to add to this workspace"), parent) {
  setObjectName("appListPicker");
}

void AppListPickerView::present(Binding<std::vector<ApplicationInfo>> applications, QWidget* parent,
                                std::function<void()> onClosed) {
  presentSheet<AppListPickerView>(parent, std::move(onClosed), "application sheet", std::move(applications));
}

// Unlike `present`, this blocks: `exec` runs a nested event loop until the sheet closes, so the
// sheet can live on the stack. The answer is returned by value, before the sheet and its model are
// destroyed.
std::optional<ApplicationInfo> AppListPickerView::chooseApplication(const std::string& itemName, QWidget* parent) {
  auto services = AppListSheet::services();
  if (!services) {
    log::event("\u2139\uFE0F", "EDITOR", "choosing an application is not available in this process");
    return std::nullopt;
  }
  AppChooserView sheet(std::move(services), itemName, parent);
  sheet.setWindowModality(Qt::ApplicationModal);
  if (sheet.exec() != QDialog::Accepted) return std::nullopt;
  return sheet.chosen();
}

// `services` is copied to the base, not moved, because the same argument list also dereferences it
// and the order of evaluation is unspecified; a move could leave it null first. The other two
// sheets do the same.
AppChooserView::AppChooserView(std::shared_ptr<const AppListServices> services, const std::string& itemName,
                               QWidget* parent)
    : AppListSheet(services, std::make_unique<AppChooserModel>(*services),
                   tr("Choose an app to open %1").arg(qs(itemName)), tr("Select the application that opens it"),
                   parent) {
  setObjectName("appChooser");
}

const std::optional<ApplicationInfo>& AppChooserView::chosen() const {
  // The constructor gives the base an AppChooserModel and the sheet has no way to replace it, so
  // the cast needs no check.
  return static_cast<const AppChooserModel&>(model()).chosen();
}

WhitelistAppListPickerView::WhitelistAppListPickerView(std::shared_ptr<const AppListServices> services,
                                                       Binding<std::vector<std::string>> whitelistApps, QWidget* parent)
    : AppListSheet(services, std::make_unique<WhitelistAppListPickerModel>(*services, std::move(whitelistApps)),
                   tr("Add Applications"), tr("Select applications to keep open when switching workspaces"), parent) {
  setObjectName("whitelistAppListPicker");
}

void WhitelistAppListPickerView::present(Binding<std::vector<std::string>> whitelistApps, QWidget* parent,
                                         std::function<void()> onClosed) {
  // The binding is moved through to the sheet's model, which writes the picked entry to it.
  presentSheet<WhitelistAppListPickerView>(parent, std::move(onClosed), "keep-open sheet", std::move(whitelistApps));
}

}  // namespace lw

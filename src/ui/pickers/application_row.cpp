/*
 * Builds the card for one application and keeps its widgets in step with a binding that holds the
 * application's data. The constructor creates the widgets once: header, controls, then an empty
 * block for the option rows. refresh() then copies the current application into them. User actions
 * go to model_, which writes the binding, and the handlers for the switch, the chips and option
 * removal call refresh() afterwards so that dependent parts such as the badge follow. Adding an
 * option hands a binding of the option list to an outside sheet, and the row catches up when that
 * sheet reports it has closed.
 */
#include "ui/pickers/application_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/app_icon_at_path.h"
#include "spaces/monitor_labels.h"
#include "ui/common/app_icon_provider.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/monitor_space_pickers.h"
#include "ui/editor/radial_menu.h"
#include "ui/pickers/application_option_row.h"

namespace lw {

namespace {

// A string_view need not end in a zero byte, so its length is passed along instead of being
// searched for.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

}  // namespace

// app_ and model_ work on the same binding, so an edit through either is seen by both. model_ is
// declared before services_ and is therefore built first, which is why its dependencies come from
// the parameter and not from the member. services_ is a reference, so the struct must outlive the
// row.
ApplicationRow::ApplicationRow(Binding<ApplicationInfo> app, std::function<void()> onDelete,
                               std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts,
                               const ApplicationRowServices& services, QWidget* parent)
    : BoundView(parent),
      app_(app),
      model_({app, std::move(onDelete), services.labels, services.analytics}),
      services_(services) {
  setObjectName("applicationRow");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(10);
  column->addWidget(buildHeader());
  column->addWidget(buildControls(std::move(spaceLayouts)));
  optionsBlock_ = new QWidget(this);
  optionsBlock_->setObjectName("optionsBlock");
  optionsColumn_ = new QVBoxLayout(optionsBlock_);
  optionsColumn_->setContentsMargins(24, 0, 0, 0);
  optionsColumn_->setSpacing(4);
  // KeyedRows is built on the column it fills, so the optional stays empty until that column
  // exists. refresh() and optionRows() use it without a check.
  options_.emplace(optionsColumn_);
  column->addWidget(optionsBlock_);
  // Must come last, because refresh() dereferences the header widgets, the chips, the buttons and
  // options_ without null checks.
  refresh();
}

QWidget* ApplicationRow::buildHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  icon_ = new QLabel(header);
  icon_->setObjectName("applicationIcon");
  icon_->setFixedSize(18, 18);
  icon_->setAlignment(Qt::AlignCenter);
  row->addWidget(icon_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  name_ = new QLabel(header);
  name_->setObjectName("applicationName");
  name_->setFont(sized(font(), 14, QFont::Medium));
  texts->addWidget(name_);
  badge_ = new QWidget(header);
  badge_->setObjectName("arrangementBadge");
  // A plain child widget does not paint its Window colour by itself; without this the faint accent
  // set below would not show.
  badge_->setAutoFillBackground(true);
  auto* badgeRow = new QHBoxLayout(badge_);
  badgeRow->setContentsMargins(6, 2, 6, 2);
  badgeRow->setSpacing(4);
  const QColor accent = palette().color(QPalette::Highlight);
  badgeGlyph_ = new WindowArrangementIcon(WindowArrangement::none, accent, QSize(10, 10), badge_);
  badgeRow->addWidget(badgeGlyph_);
  badgeText_ = new QLabel(badge_);
  badgeText_->setFont(sized(font(), 12));
  QPalette tint = badgeText_->palette();
  tint.setColor(QPalette::WindowText, accent);
  badgeText_->setPalette(tint);
  badgeRow->addWidget(badgeText_);
  QPalette badgeBack = badge_->palette();
  QColor faint = accent;
  // One tenth opacity keeps the accent-coloured text readable on a background of the same hue.
  faint.setAlphaF(0.1);
  badgeBack.setColor(QPalette::Window, faint);
  badge_->setPalette(badgeBack);
  texts->addWidget(badge_, 0, Qt::AlignLeading);
  row->addLayout(texts);
  row->addSpacing(12);
  row->addStretch(1);

  switch_ = new QCheckBox(header);
  switch_->setObjectName("enableSwitch");
  // clicked is emitted for user action but not for setChecked(), so the setChecked() in refresh()
  // cannot come back here and write the binding again.
  connect(switch_, &QCheckBox::clicked, this, [this](bool on) {
    model_.setEnabled(on);
    refresh();
  });
  row->addWidget(switch_);
  return header;
}

QWidget* ApplicationRow::buildControls(std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts) {
  auto* controls = new QWidget(this);
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // A local copy lets the getters and setters below capture the binding by value rather than reach
  // it through this.
  Binding<ApplicationInfo> app = app_;

  arrangementChip_ = new RadialMenuTriggerButton(
      {[app] { return app().windowArrangement; },
       [app](const WindowArrangement& a) {
         // The binding carries the whole application, so a single field is changed by reading the
         // current value, altering it and writing it back. Starting from an older copy would undo
         // edits made to other fields in between.
         ApplicationInfo info = app();
         info.windowArrangement = a;
         app.set(info);
       }},
      [this](WindowArrangement a) {
        model_.arrangementSelected(a);
        refresh();
      },
      controls);
  arrangementChip_->setObjectName("arrangementPicker");
  row->addWidget(arrangementChip_);

  monitorChip_ = new MonitorPickerButton(
      services_.monitors, services_.labels,
      {[app] { return app().preferredMonitor; },
       [app](const std::string& label) {
         ApplicationInfo info = app();
         info.preferredMonitor = label;
         app.set(info);
       }},
      [this](const std::string& label) {
        // The model does more than the plain setter above: it also marks the monitor as chosen by
        // the user and repairs a Desktop that does not fit the new monitor. refresh() then lets
        // the Desktop chip show the repaired value.
        model_.monitorSelected(label);
        refresh();
      },
      controls);
  monitorChip_->setObjectName("monitorPicker");
  row->addWidget(monitorChip_);

  SpacePickerFields fields;
  fields.monitorName = [app] { return app().preferredMonitor; };
  // The application stores the Desktop as a 64-bit number while the picker uses int, so both
  // directions convert. An empty optional stays empty and is not turned into a number.
  fields.selectedSpace = {[app]() -> std::optional<int> {
                            const auto desktop = app().preferredDesktop;
                            return desktop ? std::optional<int>(static_cast<int>(*desktop)) : std::nullopt;
                          },
                          [app](const std::optional<int>& desktop) {
                            ApplicationInfo info = app();
                            info.preferredDesktop = desktop ? std::optional<std::int64_t>(*desktop) : std::nullopt;
                            app.set(info);
                          }};
  fields.spaceLayouts = std::move(spaceLayouts);
  fields.appIdentity = MonitorLabels::appIdentityForAppPath(app().path);
  fields.onSpaceSelected = [this](std::optional<int> desktop) {
    // Besides storing the Desktop, the model marks it as chosen by the user and records the use of
    // the picker.
    model_.spaceSelected(desktop);
    refresh();
  };
  spaceChip_ =
      new SpacePickerButton(services_.monitors, services_.labels, services_.spaceCounts, std::move(fields), controls);
  spaceChip_->setObjectName("spacePicker");
  row->addWidget(spaceChip_);
  row->addSpacing(12);
  row->addStretch(1);

  addOption_ = new QPushButton(symbolIcon("plus"), tr("Add Option"), controls);
  addOption_->setObjectName("addOptionButton");
  connect(addOption_, &QPushButton::clicked, this, [this] { addOption(); });
  row->addWidget(addOption_);

  // The message is empty here because it names the application; refresh() sets it along with the
  // tooltip, so it follows a rename.
  delete_ = new ConfirmingDeleteButton(
      tr("Delete Application?"), {}, [this] { model_.confirmDelete(); }, controls);
  delete_->setObjectName("deleteApplicationButton");
  delete_->setFlat(true);
  delete_->setIcon(QIcon(tintedSymbol("trash", 12, QColor(Qt::red), devicePixelRatioF())));
  row->addWidget(delete_);
  return controls;
}

// Narrows the application binding to its option list, again by reading and rewriting the whole
// application. The lambdas hold their own copy of the binding, so the result does not refer to
// this row.
Binding<std::vector<AppOption>> ApplicationRow::customOptions() const {
  Binding<ApplicationInfo> app = app_;
  return {[app] { return app().customOptions; },
          [app](const std::vector<AppOption>& options) {
            ApplicationInfo info = app();
            info.customOptions = options;
            app.set(info);
          }};
}

void ApplicationRow::addOption() {
  // A second click while the sheet is open does nothing, and neither does a click when no
  // presenter was supplied, since calling an empty std::function would throw.
  if (model_.showingAddOption() || !services_.presentOptionTemplates) return;
  // Set before the call, so that an onClosed that runs during presentation still leaves the flag
  // cleared.
  model_.setShowingAddOption(true);
  // The sheet may report its closing after this row has been deleted. QPointer turns null in that
  // case and the callback returns early.
  QPointer<ApplicationRow> self(this);
  services_.presentOptionTemplates(customOptions(), this, [self] {
    if (!self) return;
    self->model_.setShowingAddOption(false);
    self->refresh();
  });
}

// Works from one snapshot of the application and may be called at any time after construction.
void ApplicationRow::refresh() {
  const ApplicationInfo app = model_.app();
  // The icon is looked up again only when the path changes. iconPath_ starts without a value,
  // which differs from any string, so the first call loads an icon even for an empty path.
  if (iconPath_ != app.path) {
    iconPath_ = app.path;
    const auto appIcon = appIconAtPath(app.path);
    const QIcon icon = appIcon ? AppIconProvider::icon(*appIcon) : AppIconProvider::appSymbol();
    // The size is in logical pixels; at a device ratio of 2 the icon is asked for 32 by 32 real
    // pixels and stays sharp.
    icon_->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
  }
  setTextIfChanged(name_, QString::fromStdString(app.name));
  badge_->setVisible(app.windowArrangement != WindowArrangement::none);
  badgeGlyph_->setArrangement(app.windowArrangement, palette().color(QPalette::Highlight));
  setTextIfChanged(badgeText_, qtext(displayName(app.windowArrangement)));

  switch_->setChecked(app.isEnabled);
  switch_->setAccessibleName(QString::fromStdString(ApplicationRowModel::enableLabel(app)));
  switch_->setToolTip(QString::fromStdString(ApplicationRowModel::switchHelp(app)));
  addOption_->setToolTip(QString::fromStdString(ApplicationRowModel::addOptionHelp(app)));
  delete_->setToolTip(QString::fromStdString(ApplicationRowModel::removeHelp(app)));
  delete_->setAccessibleName(QString::fromStdString(ApplicationRowModel::removeHelp(app)));
  delete_->setMessage(QString::fromStdString(ApplicationRowModel::deleteMessage(app)));

  // The chips read the application through the getters they were built with, so they are told to
  // look again instead of being handed the snapshot.
  arrangementChip_->reevaluate();
  monitorChip_->reevaluate();
  spaceChip_->reevaluate();

  std::vector<Uuid> ids;
  for (const auto& option : app.customOptions) ids.push_back(option.id);
  optionsBlock_->setVisible(!ids.empty());
  const Binding<std::vector<AppOption>> options = customOptions();
  // Rows are matched by option id, and the position argument is ignored. Binding and delete
  // handler both use the id, so removing an earlier option does not make a row point at its
  // neighbour.
  options_->sync(ids, [this, options](const Uuid& id, int) -> BoundView* {
    return new ApplicationOptionRow(
        elementBinding(options, id),
        [this, id] {
          model_.deleteOption(id);
          refresh();
        },
        services_.dialogs, optionsBlock_);
  });
}

void ApplicationRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = palette().color(QPalette::WindowText);
  // Four percent of the text colour gives a slight contrast on light and dark palettes alike.
  fill.setAlphaF(0.04);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(shape, fill);
}

}  // namespace lw

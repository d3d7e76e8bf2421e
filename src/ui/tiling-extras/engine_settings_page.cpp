#include "ui/tiling-extras/engine_settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/notification_center.h"
#include "geometry/defaults.h"
#include "tiling-extras/engine_notifications.h"
#include "tiling-extras/event_monitor.h"
#include "ui/settings/update_manager.h"
#include "ui/tiling-extras/tiling_shortcut_recorder.h"
#include "ui/tiling-extras/tiling_shortcuts_model.h"

namespace lw {

namespace note = engine_notification;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QCheckBox* checkbox(const QString& title, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(title, parent);
  box->setObjectName(name);
  return box;
}

// Entries are found by the integer stored as their item data, not by position, so the order of a
// popup can change freely. findData answers -1 for an unknown tag, and the popup then keeps its
// current entry.
void selectTag(QComboBox* popUp, int tag) {
  int i = popUp->findData(tag);
  if (i >= 0) popUp->setCurrentIndex(i);
}

// The help text of todo mode.
class AboutTodoWindow final : public QWidget {
 public:
  // Qt::Window makes this a separate top-level window although it has a parent; the parent still
  // deletes it along with the page.
  explicit AboutTodoWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("AboutTodoWindowController");
    setWindowTitle(tr("Todo Mode"));
    auto* text = new QLabel(
        tr("Todo mode keeps one application of your choice, the todo application, in a strip at one side of its "
           "screen, and keeps every other window out of that strip.\n\n"
           "Bring the todo application to the front and press the toggle shortcut to make it the todo "
           "application. The reflow shortcut lays the other windows out around the strip again.\n\n"
           "The strip's width is set in pixels or in percent of the screen's width."),
        this);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    resize(420, 220);
  }
};

}  // namespace

// Wires the line edit to its AutoSaveFloatFieldModel. The model's save runs after a pause and may
// come when the field is already deleted, so showText holds a QPointer, which turns null with the
// widget, instead of a plain this.
AutoSaveFloatField::AutoSaveFloatField(Executor& main, QWidget* parent) : QLineEdit(parent), model_(main) {
  QPointer<AutoSaveFloatField> self(this);
  model_.showText = [self](const std::string& text) {
    if (self) self->setText(qs(text));
  };
  // textEdited fires for typing but not for setText, so showing the stored value again, or a
  // loaded or converted width, does not start another delayed save.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { model_.textChanged(text.toStdString()); });
}

// The model is held by a shared_ptr so that the width field's save action can keep a weak
// reference to it and notice when the page has gone. deps is moved into the model here, so the
// rest of the constructor reads it back through dependencies().
SettingsViewController::SettingsViewController(EngineSettingsModel::Dependencies deps, Executor& main,
                                               HotkeyBackend* backend, HotkeyRecorderHooks hooks, QWidget* parent)
    : QWidget(parent), model_(std::make_shared<EngineSettingsModel>(std::move(deps))), main_(main) {
  Settings& settings = model_->dependencies().settings;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(buildGeneralSection());
  layout->addWidget(buildWindowSection());

  // The todo recorders follow the any-shortcut switch like the shortcut page's.
  todoShortcuts_ = std::make_unique<ShortcutPrefsModel>(
      model_->dependencies().center, model_->dependencies().defaults.allowAnyShortcut.enabled(), backend,
      [this](const std::shared_ptr<const ShortcutValidator>& validator) {
        for (auto* r : {toggleTodoShortcutView_, reflowTodoShortcutView_})
          if (r) r->setValidator(validator);
      });
  toggleTodoShortcutView_ =
      new TilingShortcutRecorder(settings, main_, "toggleTodo", todoShortcuts_->validator(), hooks, this);
  toggleTodoShortcutView_->setObjectName("toggleTodoShortcutView");
  reflowTodoShortcutView_ =
      new TilingShortcutRecorder(settings, main_, "reflowTodo", todoShortcuts_->validator(), hooks, this);
  reflowTodoShortcutView_->setObjectName("reflowTodoShortcutView");
  layout->addWidget(buildTodoSection());
  layout->addWidget(buildShortcutSetSection());
  layout->addStretch();

  // Loading, in order.
  loadControlStates();
  versionLabel_->setText(qs(EngineSettingsModel::versionText()));
  checkForUpdatesButton_->setText(tr("Check for Updates…"));
  loadTodoSection();
  // The loadControlStates call above found no cycle size boxes yet, so this function fills in
  // their check marks itself once it has made them.
  buildCycleSizeCheckboxes();
  updateCycleSizesVisibility(false);

  QPointer<SettingsViewController> self(this);
  // An import can change any control, so all of them are read again. The rows switch without
  // animation, as on first load. The QPointer check covers a notification that arrives after the
  // page is deleted.
  configImported_ = model_->dependencies().center.addObserver(note::configImported, [self](const json::Json&) {
    if (!self) return;
    self->loadTodoSection();
    self->loadControlStates();
    self->updateCycleSizesVisibility(false);
  });
  // This only ever ticks the box. setChecked emits no clicked signal, so the notification is not
  // sent back to the model as a new change.
  menuBarIconHidden_ = model_->dependencies().center.addObserver(note::menuBarIconHidden, [self](const json::Json&) {
    if (self) self->hideMenuBarIconCheckbox_->setChecked(true);
  });
  // Whether a check can run is known only after the updater has reported.
  if (UpdateManager* updates = model_->dependencies().updates)
    updatesChanged_ = updates->observeChanges([self, updates] {
      // Both controls follow the updater's latest report, replacing the values that
      // loadControlStates showed when the page opened.
      if (!self) return;
      self->checkForUpdatesButton_->setEnabled(updates->canCheckForUpdates());
      self->checkForUpdatesAutomaticallyCheckbox_->setChecked(updates->automaticUpdatesEnabled());
    });
}

SettingsViewController::~SettingsViewController() = default;

QWidget* SettingsViewController::buildGeneralSection() {
  auto* box = new QGroupBox(tr("General"), this);
  auto* form = new QVBoxLayout(box);
  launchOnLoginCheckbox_ = checkbox(tr("Launch on login"), "launchOnLoginCheckbox", box);
  hideMenuBarIconCheckbox_ = checkbox(tr("Hide tray icon"), "hideMenuBarIconCheckbox", box);
  checkForUpdatesAutomaticallyCheckbox_ =
      checkbox(tr("Check for updates automatically"), "checkForUpdatesAutomaticallyCheckbox", box);
  // The button gets no text here; the constructor sets it after loading the control states.
  checkForUpdatesButton_ = new QPushButton(box);
  checkForUpdatesButton_->setObjectName("checkForUpdatesButton");
  versionLabel_ = new QLabel(box);
  versionLabel_->setObjectName("versionLabel");
  versionLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addWidget(launchOnLoginCheckbox_);
  form->addWidget(hideMenuBarIconCheckbox_);
  form->addWidget(checkForUpdatesAutomaticallyCheckbox_);
  auto* updates = new QHBoxLayout;
  updates->addWidget(checkForUpdatesButton_);
  updates->addWidget(versionLabel_);
  updates->addStretch();
  form->addLayout(updates);

  // The box is set again from the model after the attempt, since Qt has already flipped it by the
  // time clicked arrives.
  connect(launchOnLoginCheckbox_, &QCheckBox::clicked, this, [this](bool on) {
    model_->toggleLaunchOnLogin(on);
    launchOnLoginCheckbox_->setChecked(model_->launchOnLoginChecked());  // a failed write reverts
  });
  connect(hideMenuBarIconCheckbox_, &QCheckBox::clicked, this, [this](bool on) { model_->toggleHideMenuBarIcon(on); });
  connect(checkForUpdatesAutomaticallyCheckbox_, &QCheckBox::clicked, this, [this](bool on) {
    UpdateManager* updates = model_->dependencies().updates;
    if (!updates) return;
    // The setter is not told the wanted state, so it is called only when the box and the updater
    // disagree. For example, ticking the box while automatic updates are already on calls nothing.
    // The box then shows what the updater reports, whatever the click asked for.
    if (on != updates->automaticUpdatesEnabled()) updates->setAutomaticUpdatesEnabled();
    checkForUpdatesAutomaticallyCheckbox_->setChecked(updates->automaticUpdatesEnabled());
  });
  connect(checkForUpdatesButton_, &QPushButton::clicked, this, [this] { model_->checkForUpdates(); });
  return box;
}

QWidget* SettingsViewController::buildWindowSection() {
  auto* box = new QGroupBox(tr("Windows"), this);
  auto* form = new QFormLayout(box);

  subsequentExecutionPopUpButton_ = new QComboBox(box);
  subsequentExecutionPopUpButton_->setObjectName("subsequentExecutionPopUpButton");
  // Each entry carries its mode's integer value as item data. Both selectTag and the activated
  // handler work with that value, so entries can be reordered without changing what is stored.
  for (auto [tag, title] : std::initializer_list<std::pair<SubsequentExecutionMode, QString>>{
           {SubsequentExecutionMode::resize, tr("Cycle through sizes")},
           {SubsequentExecutionMode::acrossMonitor, tr("Move to the adjacent display")},
           {SubsequentExecutionMode::acrossAndResize, tr("Cycle sizes, then move across displays")},
           {SubsequentExecutionMode::cycleMonitor, tr("Cycle through displays")},
           {SubsequentExecutionMode::none, tr("Do nothing")}})
    subsequentExecutionPopUpButton_->addItem(title, static_cast<int>(tag));
  form->addRow(tr("Repeating an action:"), subsequentExecutionPopUpButton_);

  // Only an empty container is made here. buildCycleSizeCheckboxes fills it later and relies on
  // its layout being a QHBoxLayout.
  cycleSizesView_ = new QWidget(box);
  cycleSizesView_->setObjectName("cycleSizesView");
  auto* sizes = new QHBoxLayout(cycleSizesView_);
  sizes->setContentsMargins(0, 0, 0, 0);
  // The stretch goes in first and stays last, because the boxes are later inserted in front of it;
  // it keeps them packed to the left.
  sizes->addStretch();
  form->addRow(cycleSizesView_);

  // Makes a slider and its value label. The label comes back through the reference parameter,
  // which sets gapLabel_ or stageLabel_, so both calls must run before the loop below reads those
  // members.
  auto slider = [box](const char* name, const char* labelName, int max, QLabel*& label) {
    auto* s = new QSlider(Qt::Horizontal, box);
    s->setObjectName(name);
    s->setRange(0, max);
    // With tracking on, valueChanged fires during a drag and not just at its end, which is what
    // keeps the label moving with the knob.
    s->setTracking(true);
    label = new QLabel(box);
    label->setObjectName(labelName);
    label->setMinimumWidth(60);
    return s;
  };
  gapSlider_ = slider("gapSlider", "gapLabel", 100, gapLabel_);
  stageSlider_ = slider("stageSlider", "stageLabel", 500, stageLabel_);
  for (auto [s, label, title] : {std::tuple{gapSlider_, gapLabel_, tr("Gaps between windows:")},
                                 std::tuple{stageSlider_, stageLabel_, tr("Stage strip size:")}}) {
    auto* row = new QHBoxLayout;
    row->addWidget(s, 1);
    row->addWidget(label);
    form->addRow(title, row);
  }
  // A drag only moves the label; the release, a key or a click on the track stores.
  auto wire = [this](QSlider* s, QLabel* label, std::string (EngineSettingsModel::*changed)(int, SliderInput)) {
    // While loading_ is set the change comes from loadControlStates, not from the user, so it must
    // not reach the model as a key press and be stored.
    connect(s, &QSlider::valueChanged, this, [this, s, label, changed](int v) {
      if (loading_) return;
      // isSliderDown tells a drag from other changes. Dragging from 10 to 25 sends the values on
      // the way as dragging, which stores nothing, and the release below sends 25 once as mouseUp.
      // An arrow key changes the value with the knob not held, so it counts as keyDown and is
      // stored at once.
      label->setText(qs(((*model_).*changed)(v, s->isSliderDown() ? SliderInput::dragging : SliderInput::keyDown)));
    });
    connect(s, &QSlider::sliderReleased, this,
            [this, s, label, changed] { label->setText(qs(((*model_).*changed)(s->value(), SliderInput::mouseUp))); });
  };
  wire(gapSlider_, gapLabel_, &EngineSettingsModel::gapSliderChanged);
  wire(stageSlider_, stageLabel_, &EngineSettingsModel::stageSliderChanged);

  cursorAcrossCheckbox_ =
      checkbox(tr("Move the cursor along with a window across displays"), "cursorAcrossCheckbox", box);
  doubleClickTitleBarCheckbox_ =
      checkbox(tr("Double-click a window's title bar to maximize it"), "doubleClickTitleBarCheckbox", box);
  allowAnyShortcutCheckbox_ = checkbox(tr("Allow any keyboard shortcut"), "allowAnyShortcutCheckbox", box);
  form->addRow(cursorAcrossCheckbox_);
  form->addRow(doubleClickTitleBarCheckbox_);
  form->addRow(allowAnyShortcutCheckbox_);

  // activated also fires when the current entry is picked again. The model then answers false, and
  // the cycle size row is left alone instead of replaying its animation.
  connect(subsequentExecutionPopUpButton_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    if (model_->setSubsequentExecutionBehavior(subsequentExecutionPopUpButton_->itemData(index).toInt()))
      updateCycleSizesVisibility(true);
  });
  connect(cursorAcrossCheckbox_, &QCheckBox::clicked, this, [this](bool on) { model_->toggleCursorMove(on); });
  // Unlike its neighbours, this box goes through a page method first, which may have to show a
  // warning before the setting is stored.
  connect(doubleClickTitleBarCheckbox_, &QCheckBox::clicked, this, &SettingsViewController::toggleDoubleClickTitleBar);
  connect(allowAnyShortcutCheckbox_, &QCheckBox::clicked, this,
          [this](bool on) { model_->toggleAllowAnyShortcut(on); });
  return box;
}

QWidget* SettingsViewController::buildTodoSection() {
  auto* box = new QGroupBox(tr("Todo Mode"), this);
  auto* layout = new QVBoxLayout(box);
  auto* head = new QHBoxLayout;
  todoCheckbox_ = checkbox(tr("Enable todo mode"), "todoCheckbox", box);
  auto* help = new QPushButton(tr("?"), box);
  help->setObjectName("todoHelpButton");
  help->setToolTip(tr("About todo mode"));
  head->addWidget(todoCheckbox_);
  head->addStretch();
  head->addWidget(help);
  layout->addLayout(head);

  todoView_ = new QWidget(box);
  todoView_->setObjectName("todoView");
  auto* form = new QFormLayout(todoView_);
  form->setContentsMargins(0, 0, 0, 0);
  todoAppWidthField_ = new AutoSaveFloatField(main_, todoView_);
  todoAppWidthField_->setObjectName("todoAppWidthField");
  todoAppWidthUnitPopUpButton_ = new QComboBox(todoView_);
  todoAppWidthUnitPopUpButton_->setObjectName("todoAppWidthUnitPopUpButton");
  todoAppWidthUnitPopUpButton_->addItem(tr("px"), static_cast<int>(TodoSidebarWidthUnit::pixels));
  todoAppWidthUnitPopUpButton_->addItem(tr("%"), static_cast<int>(TodoSidebarWidthUnit::pct));
  auto* width = new QHBoxLayout;
  width->addWidget(todoAppWidthField_);
  width->addWidget(todoAppWidthUnitPopUpButton_);
  form->addRow(tr("Width:"), width);
  todoAppSidePopUpButton_ = new QComboBox(todoView_);
  todoAppSidePopUpButton_->setObjectName("todoAppSidePopUpButton");
  todoAppSidePopUpButton_->addItem(tr("Right"), static_cast<int>(TodoSidebarSide::right));
  todoAppSidePopUpButton_->addItem(tr("Left"), static_cast<int>(TodoSidebarSide::left));
  form->addRow(tr("Side:"), todoAppSidePopUpButton_);
  toggleTodoShortcutView_->setParent(todoView_);
  reflowTodoShortcutView_->setParent(todoView_);
  form->addRow(tr("Toggle todo mode:"), toggleTodoShortcutView_);
  form->addRow(tr("Reflow windows:"), reflowTodoShortcutView_);
  layout->addWidget(todoView_);

  connect(todoCheckbox_, &QCheckBox::clicked, this, [this](bool on) {
    // The setting has to be stored first, because updateTodoVisibility reads the stored value and
    // not the checkbox.
    model_->toggleTodoMode(on);
    updateTodoVisibility(true);
  });
  connect(help, &QPushButton::clicked, this, &SettingsViewController::showTodoModeHelp);
  connect(todoAppWidthUnitPopUpButton_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    // With no answer from the model nothing was converted, and the field keeps its text.
    if (auto shown = model_->setTodoWidthUnit(todoAppWidthUnitPopUpButton_->itemData(index).toInt()))
      todoAppWidthField_->setText(qs(*shown));
  });
  connect(todoAppSidePopUpButton_, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { model_->setTodoAppSide(todoAppSidePopUpButton_->itemData(index).toInt()); });
  return box;
}

QWidget* SettingsViewController::buildShortcutSetSection() {
  auto* box = new QGroupBox(tr("Settings"), this);
  auto* row = new QHBoxLayout(box);
  auto* restore = new QPushButton(tr("Restore Default Shortcuts…"), box);
  restore->setObjectName("restoreDefaultsButton");
  auto* exportButton = new QPushButton(tr("Export…"), box);
  exportButton->setObjectName("exportConfigButton");
  auto* importButton = new QPushButton(tr("Import…"), box);
  importButton->setObjectName("importConfigButton");
  row->addWidget(restore);
  row->addStretch();
  row->addWidget(exportButton);
  row->addWidget(importButton);
  connect(restore, &QPushButton::clicked, this, &SettingsViewController::restoreDefaults);
  // The dialog is handed over as a callback, so the model decides when it opens and can post its
  // notifications before and after it. Import works the same way.
  connect(exportButton, &QPushButton::clicked, this,
          [this] { model_->exportConfig([this] { return runSavePanel(); }); });
  connect(importButton, &QPushButton::clicked, this,
          [this] { model_->importConfig([this] { return runOpenPanel(); }); });
  return box;
}

// Copies the model's snapshot into the controls. It runs on first load and again after each
// import, so it must work on controls that already show other values.
void SettingsViewController::loadControlStates() {
  auto s = model_->loadControlStates();
  // Set around the slider updates below, whose valueChanged handlers would otherwise store the
  // loaded values again.
  loading_ = true;
  checkForUpdatesAutomaticallyCheckbox_->setChecked(s.checkForUpdatesAutomatically);
  checkForUpdatesAutomaticallyCheckbox_->setEnabled(model_->dependencies().updates != nullptr);
  checkForUpdatesButton_->setEnabled(s.checkForUpdatesEnabled);
  launchOnLoginCheckbox_->setChecked(s.launchOnLogin);
  hideMenuBarIconCheckbox_->setChecked(s.hideMenuBarIcon);
  selectTag(subsequentExecutionPopUpButton_, s.subsequentExecutionTag);
  allowAnyShortcutCheckbox_->setChecked(s.allowAnyShortcut);
  // QSlider limits the value to its range, so a gapValue of 150 puts the knob at 100. As loading_
  // is set, that limited number is not written over the stored one.
  gapSlider_->setValue(s.gapValue);
  // The label is set directly, because the slider's handler returns early during loading, and
  // setValue emits nothing at all when the value stays the same.
  gapLabel_->setText(qs(s.gapLabel));
  cursorAcrossCheckbox_->setChecked(s.cursorAcross);
  doubleClickTitleBarCheckbox_->setChecked(s.doubleClickTitleBar);
  stageSlider_->setValue(s.stageValue);
  stageLabel_->setText(qs(s.stageLabel));
  loading_ = false;
  loadCycleSizeStates();
}

// Can be called again: the old boxes are deleted, which also takes them out of the layout, and the
// list is cleared before new ones are made.
void SettingsViewController::buildCycleSizeCheckboxes() {
  for (auto* box : cycleSizeCheckboxes_) delete box;
  cycleSizeCheckboxes_.clear();
  auto* row = static_cast<QHBoxLayout*>(cycleSizesView_->layout());
  // Inserting from index 0 upwards keeps the order of cycleSizeBoxes and leaves the stretch at the
  // end: the four boxes take places 0 to 3 and the stretch moves to 4.
  int at = 0;
  for (const auto& size : cycleSizeBoxes()) {
    auto* box = new QCheckBox(QString::fromUtf8(size.title), cycleSizesView_);
    int tag = static_cast<int>(size.size);
    box->setProperty("tag", tag);
    // The fixed vertical policy holds each box to its preferred height, so it does not stretch or
    // shrink with the row.
    box->setSizePolicy(box->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    connect(box, &QCheckBox::clicked, this, [this, tag](bool on) { model_->didCheckCycleSize(tag, on); });
    row->insertWidget(at++, box);
    cycleSizeCheckboxes_.push_back(box);
  }
  loadCycleSizeStates();
}

void SettingsViewController::loadCycleSizeStates() {
  for (auto* box : cycleSizeCheckboxes_) {
    // The tag is turned back into a CycleSize and checked on the way; a number that matches no
    // size leaves the box unticked.
    auto size = intEnumFromRaw<CycleSize>(box->property("tag").toInt());
    box->setChecked(size && model_->cycleSizeChecked(*size));
  }
}

void SettingsViewController::updateCycleSizesVisibility(bool animated) {
  bool visible = model_->cycleSizesVisible();
  // The boxes are read again just before the row appears, so it does not open with old check
  // marks. A row about to be hidden needs no refresh.
  if (visible) loadCycleSizeStates();
  setRowVisible(cycleSizesView_, visible, animated, cycleSizesAnimation_);
}

void SettingsViewController::updateTodoVisibility(bool animated) {
  // The row is shown only when the stored setting compares equal to true; in any other state it
  // stays hidden.
  setRowVisible(todoView_, model_->dependencies().defaults.todo.enabled() == true, animated, todoAnimation_);
}

// Shows or hides a row, at once or by animating its maximumHeight. Each row has its own slot for
// the running animation, so a new request replaces the one before it while other rows carry on.
void SettingsViewController::setRowVisible(QWidget* row, bool visible, bool animated,
                                           QPointer<QPropertyAnimation>& slot) {
  // Stopping an animation midway does not emit finished, so the old settle step does not run and
  // cannot undo the new state.
  if (slot) slot->stop();  // its end state is replaced by this one
  // The final state for both paths. Lifting the height limit matters even for a hidden row: an
  // animation leaves it at 0 or at the size hint, and the row would stay clipped or unable to grow
  // the next time it is shown.
  auto settle = [row, visible] {
    row->setVisible(visible);
    row->setMaximumHeight(QWIDGETSIZE_MAX);
  };
  if (!animated) {
    settle();
    return;
  }
  auto* animation = new QPropertyAnimation(row, "maximumHeight", this);
  animation->setDuration(kRowAnimationMs);
  if (visible) {
    // The height is cut to 0 before the row becomes visible, so it does not flash at full size.
    // With a size hint of 40 it then grows from 0 to 40, and settle removes the limit.
    row->setMaximumHeight(0);
    row->setVisible(true);
    animation->setStartValue(0);
    animation->setEndValue(row->sizeHint().height());
  } else {
    // Hiding starts from the height the row has now. If it is interrupted at 20 of 40 pixels while
    // opening, it closes from 20 instead of jumping to full height first. A row that is not on
    // screen starts at 0.
    animation->setStartValue(row->isVisible() ? row->height() : 0);
    animation->setEndValue(0);
  }
  connect(animation, &QPropertyAnimation::finished, this, settle);
  // The slot is a QPointer, so it turns null by itself once DeleteWhenStopped has deleted the
  // animation.
  slot = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Runs on first load and after each import. The field cannot save typed numbers until its defaults
// pointer is set here, so the constructor calls this before the page can be used.
void SettingsViewController::loadTodoSection() {
  auto s = model_->loadTodoSection();
  todoCheckbox_->setChecked(s.enabled);
  todoAppWidthField_->setText(qs(s.widthText));
  auto& field = todoAppWidthField_->model();
  // The field writes straight into the width setting inside Defaults, which the page refers to but
  // does not own.
  field.defaults = &model_->dependencies().defaults.todoSidebarWidth;
  // A save after the page has gone stores the width but has no page left to reflow with.
  field.defaultsSetAction = [model = std::weak_ptr<EngineSettingsModel>(model_)] {
    if (auto m = model.lock()) m->reflow();
  };
  selectTag(todoAppWidthUnitPopUpButton_, s.unitTag);
  selectTag(todoAppSidePopUpButton_, s.sideTag);
  // The recorders show shortcuts kept in the settings, which an import may have replaced, so they
  // have to read them again.
  toggleTodoShortcutView_->refresh();
  reflowTodoShortcutView_->refresh();
  updateTodoVisibility(false);
}

void SettingsViewController::toggleDoubleClickTitleBar(bool on) {
  // Asked only when the option is being switched on. The message just informs: it has a single
  // button, and the choice is stored below however it is closed.
  if (on && TitleBarManager::systemTitleBarDoubleClickEnabled()) {
    // The window manager's own double-click setting cannot be read or opened from here.
    QMessageBox alert(QMessageBox::Warning, tr("Conflict with system setting"), tr("Conflict with system setting"),
                      QMessageBox::NoButton, this);
    alert.setInformativeText(
        tr("Your window manager may act on a title bar double click as well. To let Tilvane manage the title bar "
           "double click functionality, switch that off in the window manager's own settings."));
    alert.addButton(tr("Close"), QMessageBox::AcceptRole);
    alert.exec();
  }
  model_->toggleDoubleClickTitleBar(on);
}

void SettingsViewController::restoreDefaults() {
  const char* current = model_->currentShortcutSet() == DefaultShortcutSet::tilvane ? "Tilvane" : "Classic";
  QMessageBox alert(QMessageBox::Warning, tr("Default Shortcuts"), tr("Default Shortcuts"), QMessageBox::NoButton,
                    this);
  alert.setInformativeText(tr("Currently using: ") + QString::fromUtf8(current));
  // Both buttons have the accept role, so the role cannot tell which set was chosen; the pressed
  // button is compared by pointer instead.
  auto* tilvane = alert.addButton(QStringLiteral("Tilvane"), QMessageBox::AcceptRole);
  auto* classic = alert.addButton(QStringLiteral("Classic"), QMessageBox::AcceptRole);
  alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
  alert.exec();
  auto* clicked = alert.clickedButton();
  // Only the two named buttons lead to a restore. Cancel, Escape and closing the box all end in
  // the cancel answer.
  model_->restoreDefaults(clicked == tilvane   ? RestoreDefaultsAnswer::tilvane
                          : clicked == classic ? RestoreDefaultsAnswer::classic
                                               : RestoreDefaultsAnswer::cancel);
}

void SettingsViewController::showTodoModeHelp() {
  // The window is created on first use and then reused. When it is already open, show changes
  // nothing, so raise and activateWindow bring it to the front.
  if (!aboutTodo_) aboutTodo_ = new AboutTodoWindow(this);
  aboutTodo_->show();
  aboutTodo_->raise();
  aboutTodo_->activateWindow();
}

namespace {
// Runs the file dialog for both directions and blocks until it is closed. The answer is one path,
// or none when the user cancels.
std::optional<std::filesystem::path> runPanel(QWidget* parent, bool save) {
  QFileDialog panel(parent);
  panel.setOption(QFileDialog::DontUseNativeDialog);
  panel.setNameFilter(QObject::tr("JSON (*.json)"));
  // The suffix is added to a name typed without one, so "backup" becomes "backup.json".
  panel.setDefaultSuffix("json");
  if (save) {
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.selectFile(SettingsViewController::kProposedFileName);
  } else {
    // Import accepts a single file that already exists; a name that matches nothing cannot be
    // confirmed.
    panel.setFileMode(QFileDialog::ExistingFile);
  }
  // The empty check guards the front() call below, which needs at least one selected file.
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(panel.selectedFiles().front().toStdString());
}
}  // namespace

std::optional<std::filesystem::path> SettingsViewController::runSavePanel() { return runPanel(this, true); }

std::optional<std::filesystem::path> SettingsViewController::runOpenPanel() { return runPanel(this, false); }

}  // namespace lw

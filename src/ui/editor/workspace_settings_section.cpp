/*
 * Builds the settings card once and afterwards only brings its controls up to date. A user's edit
 * goes from a control into the editor's working copy, is saved, and is then announced through
 * changed_. The Desktop-conflict choice goes to the store instead and refreshes the section
 * directly. refresh() runs the other way, from the working copy and the store to the controls, and
 * keeps its own writes to the switches from coming back as edits. The kept-app rows are the part
 * that is rebuilt, when their list differs from the one last shown.
 */
#include "ui/editor/workspace_settings_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/profile_manager.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/profile_detail_model.h"
#include "ui/pickers/editor_picker_views.h"
#include "ui/shortcuts/hotkey_recorder_view.h"

namespace lw {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// A secondary label takes the palette's placeholder colour as its text colour. It is copied when
// the label is made, so a later palette change does not recompute it.
QLabel* textLabel(const QString& text, double points, QFont::Weight weight, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  label->setFont(font);
  if (secondary) {
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, label->palette().color(QPalette::PlaceholderText));
    label->setPalette(muted);
  }
  return label;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// Sets a switch from code without emitting toggled. toggleRow() connects that signal to a model
// write and changed_, so an unblocked update would be treated as the user's own edit.
void setChecked(QCheckBox* box, bool on) {
  if (box->isChecked() == on) return;
  QSignalBlocker quiet(box);
  box->setChecked(on);
}

}  // namespace

// The editor and the store are held by reference and read again on later calls, so both must
// outlive the section. `changed` is called without a test for empty, so it must hold a function.
WorkspaceSettingsSection::WorkspaceSettingsSection(ProfileDetailModel& editor, ProfileManager& store, Executor& main,
                                                   HotkeyRecorderHooks hotkeyHooks, std::function<void()> changed,
                                                   QWidget* parent)
    : BoundView(parent),
      editor_(editor),
      model_(editor, {[&store, &editor]() -> std::optional<SpaceConflictPolicy> {
                        // The id is read at each call, so the lookup follows whichever profile the
                        // editor holds then. A workspace without an overlay gives nullopt, which
                        // the model reads as alwaysAskUser.
                        auto it = store.deviceOverlays().find(editor.editedProfile().id);
                        if (it == store.deviceOverlays().end()) return std::nullopt;
                        return it->second.spaceConflictPolicy;
                      },
                      [&store, &editor](SpaceConflictPolicy policy) {
                        store.setSpaceConflictPolicy(policy, editor.editedProfile().id);
                      }}),
      changed_(std::move(changed)) {
  setObjectName("workspaceSettingsSection");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new SectionCard("person.crop.rectangle", tr("Workspace Settings"), false, nullptr, this);
  outer->addWidget(card);
  QVBoxLayout* column = card->content();
  column->setSpacing(12);
  const auto edited = [this] { changed_(); };

  // Icon and colour.
  auto* looks = new QHBoxLayout;
  looks->setSpacing(16);
  const auto captioned = [&](const QString& caption, QWidget* picker) {
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    stack->addWidget(textLabel(caption, 12, QFont::Medium, true, card));
    stack->addWidget(picker);
    looks->addLayout(stack);
  };
  // The picker gets a getter and a setter rather than a value, so its refresh() can read the
  // working copy again. The setter writes through the model first and announces the change second,
  // so the owner sees the new symbol.
  icon_ = EditorPickerViews::iconPicker({[this] { return editor_.editedProfile().iconSymbol; },
                                         [this, edited](const std::string& symbol) {
                                           model_.setIconSymbol(symbol);
                                           edited();
                                         }},
                                        card);
  captioned(tr("Icon"), icon_);
  color_ = EditorPickerViews::profileColorPicker({[this] { return editor_.editedProfile().profileColor; },
                                                  [this, edited](const ProfileColor& color) {
                                                    model_.setProfileColor(color);
                                                    edited();
                                                  }},
                                                 card);
  captioned(tr("Color"), color_);
  looks->addStretch(1);
  column->addLayout(looks);
  column->addWidget(divider(card));

  // This computer's Desktop-conflict choice.
  auto* conflict = new QHBoxLayout;
  conflict->setSpacing(16);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  const QString conflictTitle = tr("App already open on another Desktop");
  texts->addWidget(textLabel(conflictTitle, 13, QFont::Medium, false, card));
  policyHelp_ = textLabel(QString(), 11, QFont::Normal, true, card);
  policyHelp_->setObjectName("policyHelp");
  policyHelp_->setWordWrap(true);
  texts->addWidget(policyHelp_);
  conflict->addLayout(texts, 1);
  conflict->addSpacing(24);
  policy_ = new QComboBox(card);
  policy_->setObjectName("spaceConflictPolicy");
  policy_->setAccessibleName(conflictTitle);
  // Items are added in table order, so a combo index is also an index into
  // kSpaceConflictPolicyTexts. The handler below and refresh() both rely on this; sorting the
  // items or inserting one here alone would select the wrong policy.
  for (const auto& text : kSpaceConflictPolicyTexts) policy_->addItem(tr(std::string(text.label).c_str()));
  policy_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // activated comes from the user's choice and not from setCurrentIndex(), so refresh() cannot
  // trigger a store write here.
  connect(policy_, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(kSpaceConflictPolicyTexts.size())) return;
    model_.setSpaceConflictPolicy(kSpaceConflictPolicyTexts[static_cast<std::size_t>(index)].policy);
    // The working copy has not changed, so changed_ is not called; the section refreshes itself to
    // show the help text of the new policy.
    refresh();
  });
  conflict->addWidget(policy_);
  column->addLayout(conflict);
  column->addWidget(divider(card));

  // The workspace hotkey.
  column->addWidget(toggleRow(tr("Enable Hotkey"), tr("Quick launch with keyboard shortcut"), hotkey_,
                              &WorkspaceSettingsModel::setHotkeyEnabled));
  // toggleRow() has just assigned hotkey_ through its reference parameter; before that call the
  // pointer must not be used.
  hotkey_->setObjectName("hotkeySwitch");
  shortcutRow_ = new QWidget(card);
  shortcutRow_->setObjectName("shortcutRow");
  auto* shortcut = new QHBoxLayout(shortcutRow_);
  shortcut->setContentsMargins(0, 0, 0, 0);
  shortcut->setSpacing(8);
  auto* caption = textLabel(tr("Shortcut"), 13, QFont::Medium, true, shortcutRow_);
  caption->setFixedWidth(60);
  shortcut->addWidget(caption);
  // The controller is created before the view, which is built on a reference to it. It starts with
  // the stored shortcut and reports a new one through the callback, where an empty optional is
  // passed on as no shortcut.
  recorderController_ =
      std::make_unique<HotkeyRecorderController>(main, std::move(hotkeyHooks), editor_.editedProfile().hotkeyShortcut,
                                                 [this, edited](const std::optional<std::string>& text) {
                                                   model_.setHotkeyShortcut(text);
                                                   edited();
                                                 });
  recorder_ = new HotkeyRecorderView(*recorderController_, shortcutRow_);
  shortcut->addWidget(recorder_);
  shortcut->addStretch(1);
  column->addWidget(shortcutRow_);
  column->addWidget(divider(card));

  // Quitting.
  column->addWidget(toggleRow(tr("Leave minimized apps minimized"),
                              tr("Apps you already minimized stay minimized. Their saved window position is not "
                                 "applied until you open them."),
                              leaveMinimized_, &WorkspaceSettingsModel::setLeaveMinimizedApps));
  leaveMinimized_->setObjectName("leaveMinimizedSwitch");
  column->addWidget(divider(card));
  column->addWidget(toggleRow(tr("Quit irrelevant apps"), tr("Close apps that are not in this workspace's app list"),
                              quitIrrelevant_, &WorkspaceSettingsModel::setQuitIrrelevantApps));
  quitIrrelevant_->setObjectName("quitIrrelevantSwitch");

  keepOpen_ = new QWidget(card);
  keepOpen_->setObjectName("appsToKeepOpen");
  auto* keep = new QVBoxLayout(keepOpen_);
  keep->setContentsMargins(0, 8, 0, 0);
  keep->setSpacing(8);
  auto* keepHeader = new QHBoxLayout;
  keepHeader->addWidget(textLabel(tr("Apps to keep open"), 12, QFont::Medium, true, keepOpen_));
  keepHeader->addStretch(1);
  addKeptApp_ = new QToolButton(keepOpen_);
  addKeptApp_->setObjectName("addKeptAppButton");
  addKeptApp_->setAutoRaise(true);
  addKeptApp_->setIcon(QIcon(tintedSymbol("plus.circle.fill", 14, palette().color(QPalette::Highlight))));
  addKeptApp_->setToolTip(tr("Add an app to keep open"));
  connect(addKeptApp_, &QToolButton::clicked, this, [this] {
    // The flag stays set until the picker's closing callback clears it, so further clicks
    // meanwhile do not open a second picker.
    if (editor_.showingWhitelistAppPicker) return;
    editor_.showingWhitelistAppPicker = true;
    EditorPickerViews::presentWhitelistAppListPicker({[this] { return editor_.editedProfile().whitelistApps; },
                                                      [this](const std::vector<std::string>& apps) {
                                                        // A list equal to the current one ends here, with
                                                        // neither a save nor a changed_ call. The comparison
                                                        // includes order, so the same apps in another order
                                                        // count as a change.
                                                        if (apps == editor_.editedProfile().whitelistApps) return;
                                                        editor_.edited().whitelistApps = apps;
                                                        editor_.saveEditedProfile();
                                                        changed_();
                                                      }},
                                                     this, [this] { editor_.showingWhitelistAppPicker = false; });
  });
  keepHeader->addWidget(addKeptApp_);
  keep->addLayout(keepHeader);
  noKeptApps_ = textLabel(tr("No whitelist apps configured"), 13, QFont::Normal, true, keepOpen_);
  noKeptApps_->setObjectName("noKeptApps");
  noKeptApps_->setContentsMargins(0, 8, 0, 8);
  keep->addWidget(noKeptApps_);
  keptRows_ = new QVBoxLayout;
  keptRows_->setSpacing(8);
  keep->addLayout(keptRows_);
  column->addWidget(keepOpen_);

  // Comes last because it touches the controls created above, and it gives them their first values
  // and visibility.
  refresh();
}

// The recorder's view reaches its controller while it goes, so it goes first.
WorkspaceSettingsSection::~WorkspaceSettingsSection() { delete recorder_; }

// Makes a titled row with a switch at its right end. The new switch is handed back through
// `toggle`, and `set` names the model method that receives its state, so one handler serves each
// switch row.
QWidget* WorkspaceSettingsSection::toggleRow(const QString& title, const QString& subtitle, QCheckBox*& toggle,
                                             void (WorkspaceSettingsModel::*set)(bool)) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(textLabel(title, 13, QFont::Medium, false, row));
  auto* sub = textLabel(subtitle, 13, QFont::Normal, true, row);
  sub->setWordWrap(true);
  texts->addWidget(sub);
  layout->addLayout(texts, 1);
  layout->addSpacing(24);
  toggle = new QCheckBox(row);
  toggle->setAccessibleName(title);
  // toggled also fires when code changes the box, which is why refresh() goes through the
  // setChecked() helper above. The model is written before changed_ runs, so the owner reads the
  // new state.
  connect(toggle, &QCheckBox::toggled, this, [this, set](bool on) {
    (model_.*set)(on);
    changed_();
  });
  layout->addWidget(toggle);
  return row;
}

// Copies the current state into the controls. It saves nothing itself, and a control that already
// shows the right value is mostly left alone.
void WorkspaceSettingsSection::refresh() {
  const BrowserProfile& p = editor_.editedProfile();
  icon_->refresh();
  color_->refresh();
  const SpaceConflictPolicy policy = model_.spaceConflictPolicy();
  // Finds the policy's table position and moves the combo only when it differs: alwaysSkipAll is
  // at 2, so a combo showing 0 goes to 2 and one already at 2 is not touched.
  for (std::size_t i = 0; i < kSpaceConflictPolicyTexts.size(); ++i)
    if (kSpaceConflictPolicyTexts[i].policy == policy && policy_->currentIndex() != static_cast<int>(i)) {
      QSignalBlocker quiet(policy_);
      policy_->setCurrentIndex(static_cast<int>(i));
    }
  // The string_view is copied into a std::string because tr() needs a null-terminated text; the
  // temporary lives until the call is done.
  setTextIfChanged(policyHelp_, tr(std::string(policyText(policy).help).c_str()));
  setChecked(hotkey_, p.hotkeyEnabled);
  setChecked(leaveMinimized_, p.leaveMinimizedApps);
  setChecked(quitIrrelevant_, p.quitIrrelevantApps);
  recorderController_->setShortcut(p.hotkeyShortcut);
  // Hiding the row does not clear the shortcut: turning the hotkey off leaves the stored text for
  // when it is turned on again.
  shortcutRow_->setVisible(model_.showsShortcutRow());
  keepOpen_->setVisible(model_.showsAppsToKeepOpen());
  refreshKeptApps();
}

void WorkspaceSettingsSection::refreshKeptApps() {
  const auto& apps = editor_.editedProfile().whitelistApps;
  // Set before the early return, so the placeholder is right even when the first list is empty and
  // no rows are built.
  noKeptApps_->setVisible(apps.empty());
  // An unchanged list keeps its row widgets, so a refresh caused by another setting does not
  // replace a row the user is working with.
  if (shownKeptApps_ == apps) return;
  shownKeptApps_ = apps;
  // A row may be inside its own confirmation's signal: rows go later.
  while (QLayoutItem* item = keptRows_->takeAt(0)) {
    if (QWidget* row = item->widget()) {
      // Hidden at once, because deleteLater() waits for the event loop and the old row would
      // otherwise stay visible beside the new ones.
      row->hide();
      row->deleteLater();
    }
    // takeAt() passes the layout item to the caller, and deleting it does not delete the widget it
    // held.
    delete item;
  }
  // Read once for each rebuild and shared by the rows' name lookups.
  const auto folders = lw::apps::ApplicationFolders::fromEnvironment();
  for (std::size_t position = 0; position < apps.size(); ++position) {
    // The stored entry and the shown name are kept apart. Removal compares stored entries, so if
    // "org.example.Maps" is shown as "Maps", passing "Maps" would match nothing.
    const std::string name = apps[position];
    const std::string shown = WorkspaceSettingsModel::keptAppName(name, folders);
    auto* row = new QFrame(keepOpen_);
    row->setObjectName("keptAppRow");
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the row itself. QLabel is a QFrame too, so a plain QFrame rule would also
    // give the icon and the name their own background.
    row->setStyleSheet("QFrame#keptAppRow { background: rgba(128,128,128,40); border-radius: 6px; }");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* icon = new QLabel(row);
    icon->setPixmap(tintedSymbol("app.badge", 13, palette().color(QPalette::PlaceholderText)));
    layout->addWidget(icon);
    auto* label = textLabel(qtext(shown), 13, QFont::Normal, false, row);
    label->setObjectName("keptAppName");
    // Shows the name literally; with automatic detection, a name containing markup would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    layout->addStretch(1);
    auto* remove = new ConfirmingDeleteButton(
        tr("Remove Allowed App?"), qtext(WorkspaceSettingsModel::removalMessage(shown)),
        [this, position, name] {
          // Position and name were captured when the row was built, and the position tells two
          // equal entries apart. After "a" is removed from [a, b, c], the old row of "b" still
          // holds 1, where "c" now is, so it removes nothing until the rows are rebuilt. A refused
          // removal does not call changed_.
          if (model_.removeWhitelistApp(position, name)) changed_();
        },
        row);
    remove->setObjectName("removeKeptAppButton");
    remove->setFlat(true);
    remove->setIcon(QIcon(tintedSymbol("trash", 12, Qt::red)));
    remove->setToolTip(tr("Remove"));
    layout->addWidget(remove);
    keptRows_->addWidget(row);
  }
}

// Gives the current rows in list order. Replaced rows that still await deletion are absent, since
// they have already been taken out of the layout. The section keeps ownership of the widgets, and
// the pointers hold only until the next rebuild.
std::vector<QWidget*> WorkspaceSettingsSection::keptAppRows() const {
  std::vector<QWidget*> rows;
  for (int i = 0; i < keptRows_->count(); ++i)
    if (QWidget* row = keptRows_->itemAt(i)->widget()) rows.push_back(row);
  return rows;
}

}  // namespace lw

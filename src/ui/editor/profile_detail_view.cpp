/*
 * Shows one workspace for editing: a header with the launch button and tab bar sits over two
 * stacked scroll pages, whose cards are built once in the constructor. The cards read and write
 * the working copy held by model_ through bindings, while adding or removing a row calls the model
 * and then refresh(), which redraws the header and the cards listed in cards_. A stored workspace
 * enters through setProfile(), goes to the model and is drawn by the observeReplacement()
 * subscription. The model must be created before the header and sections, because they read it and
 * keep references to it. Tab index, page index and WorkspaceDetailSection must stay in step: 0 is
 * the overview, 1 the settings.
 */
#include "ui/editor/profile_detail_view.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "store/profile_manager.h"
#include "ui/common/dialogs.h"
#include "ui/common/liquid_glass_button_style.h"
#include "ui/common/middle_elided_label.h"
#include "ui/common/profile_icon_view.h"
#include "ui/common/save_failure_alert.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/editor_item_views.h"
#include "ui/editor/editor_section.h"
#include "ui/editor/workspace_settings_section.h"
#include "ui/main/workspace_subtitle_view.h"
#include "ui/pickers/application_picker.h"
#include "ui/pickers/deeplink_picker_presenter.h"
#include "ui/pickers/editor_picker_views.h"

namespace lw {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Gives the number shown in the application, folder and deeplink headers, so a list of three with
// one switched off counts 2. The browser card passes the plain list size instead.
template <class T>
std::size_t enabledCount(const std::vector<T>& items) {
  return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [](const T& i) { return i.isEnabled; }));
}

// A card of the editor: `fill` draws the working copy into it again.
class EditorCard final : public BoundView {
 public:
  EditorCard(const char* name, const char* symbol, const QString& title, bool showsCount,
             std::function<void()> addAction, QWidget* parent)
      : BoundView(parent) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Without an add action the header gets no button here. The application and environment cards
    // use this, because their button needs a picker that can only be made once the card exists.
    QWidget* add = addAction ? EditorPickerViews::sectionAddButton(std::move(addAction), false, nullptr) : nullptr;
    card_ = new SectionCard(symbol, title, showsCount, add, this);
    column->addWidget(card_);
  }
  SectionCard* card() const { return card_; }
  std::function<void()> fill;
  // The fill function is assigned after construction because it captures the card itself; until
  // then a refresh does nothing.
  void refresh() override {
    if (fill) fill();
  }

 private:
  SectionCard* card_;
};

QLabel* secondaryLabel(const QString& text, double points, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// A binding to the `occurrence`-th item with `id` of one list of the working copy. Reading a row
// whose item went away gives the last value read; it is removed on the next sync.
template <class T>
Binding<T> itemBinding(std::function<std::vector<T>&()> list, Uuid id, int occurrence, std::function<void()> saved) {
  // The last value read sits behind a shared pointer so that copies of the getter share it. It
  // starts empty, so a read that has never found its item gives a default T.
  auto last = std::make_shared<std::optional<T>>();
  return {[list, id, occurrence, last] {
            // The item is looked up again on each read and write instead of keeping a pointer,
            // since adding or removing items can move the vector's storage. The occurrence tells
            // apart items that carry the same id.
            if (T* item = findOccurrence(list(), id, occurrence)) *last = *item;
            return last->value_or(T{});
          },
          [list, id, occurrence, saved](const T& value) {
            T* item = findOccurrence(list(), id, occurrence);
            // A write to an item that has gone is dropped, and an equal value stops here too, so a
            // widget that reports its unchanged value does not cause a save.
            if (!item || *item == value) return;
            *item = value;
            // The callback may be null: the browser cards pass none and receive the save function
            // as a separate argument, so writing through their binding alters the working copy
            // without saving it.
            if (saved) saved();
          }};
}

// A binding to a whole field of the working copy; a changed value is saved.
template <class T>
Binding<T> fieldBinding(ProfileDetailModel& model, T BrowserProfile::*field) {
  // Both functions keep a reference to the model, so the binding must not be used after the model
  // is gone. The comparison reads through editedProfile() and leaves before edited() and the save
  // when nothing differs.
  return {[&model, field] { return model.editedProfile().*field; },
          [&model, field](const T& value) {
            if (model.editedProfile().*field == value) return;
            model.edited().*field = value;
            model.saveEditedProfile();
          }};
}

// The flag stays in the model and the binding refers to it directly. A plain bool announces
// nothing, so whoever sets it must also refresh the picker that reads it.
Binding<bool> flagBinding(bool& flag) { return Binding<bool>::to(flag); }

}  // namespace

ProfileDetailView::ProfileDetailView(const BrowserProfile& profile, WorkspaceEditorServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName("profileDetailView");
  ProfileManager& store = services.store;
  // The callbacks capture the store by reference and this view by pointer. A failed save comes
  // back through the last one and ends in showSaveFailure().
  model_ = std::make_unique<ProfileDetailModel>(
      profile, ProfileDetailModel::Dependencies{[&store](const BrowserProfile& p) { return store.updateProfile(p); },
                                                services.detector, services.loadFirefoxProfiles, services.launcher,
                                                services.main, services.notifications, services.isInstalled,
                                                [this](const SaveResult& saved) { showSaveFailure(saved); }});
  // Edits still gathering are written before the application ends.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { model_->flushPendingSave(); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader());
  pages_ = new QStackedWidget(this);
  pages_->addWidget(buildPage("overviewPage", overviewSections()));
  pages_->addWidget(buildPage("settingsPage", settingsSections()));
  column->addWidget(pages_, 1);

  // setProfile() does not redraw by itself; a workspace replaced in the model becomes visible
  // through this callback.
  replaced_ = model_->observeReplacement([this] { refresh(); });
  storeChanges_ = store.observeDidChange([this](ProfileManager::Property property) {
    // This computer's Desktop-conflict choice lives in the overlays, not in the workspace.
    if (property == ProfileManager::Property::deviceOverlays) refresh();
  });
  // The cards were built without content, so this first refresh is what creates their rows, counts
  // and empty states.
  refresh();
}

// Members are destroyed before the QWidget base deletes its children, so the model goes before the
// cards that refer to it. Code run while a child widget is being destroyed must therefore not read
// or write through the bindings.
ProfileDetailView::~ProfileDetailView() = default;

QWidget* ProfileDetailView::buildHeader() {
  auto* bar = new QWidget(this);
  bar->setObjectName("editorHeader");
  bar->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(14);
  const QColor accent = palette().color(QPalette::Highlight);
  icon_ = new ProfileIconView(model_->editedProfile().iconSymbol, 24, accent, bar);
  icon_->setFixedSize(36, 36);
  row->addWidget(icon_);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(6);
  // A long name ends in "…" so the launch button always keeps its place.
  name_ = new MiddleElidedLabel({}, bar, Qt::ElideRight);
  name_->setObjectName("workspaceName");
  QFont big = name_->font();
  big.setPointSizeF(32);
  big.setBold(true);
  name_->setFont(big);
  titles->addWidget(name_);
  subtitle_ = new WorkspaceSubtitleView(model_->editedProfile(), bar);
  titles->addWidget(subtitle_);
  row->addLayout(titles, 1);
  row->addSpacing(12);

  launch_ = new QPushButton(symbolIcon("play.fill"), tr("Launch Workspace"), bar);
  launch_->setObjectName("launchWorkspaceButton");
  launch_->setToolTip(tr("Launch apps and restore this workspace"));
  QFont semibold = launch_->font();
  semibold.setPointSizeF(13 * 1.2);
  semibold.setWeight(QFont::DemiBold);
  launch_->setFont(semibold);
  launch_->setIconSize(QSize(16, 16));
  // setStyle() does not take ownership of the style, so the button is made its parent and deletes
  // it.
  auto* style = new LiquidGlassPlainButtonStyle(accent);
  style->setParent(launch_);
  launch_->setStyle(style);
  connect(launch_, &QPushButton::clicked, this, [this] { model_->launchWorkspace(); });
  row->addWidget(launch_);
  column->addLayout(row);

  tabs_ = new QTabBar(bar);
  tabs_->setObjectName("detailSectionPicker");
  tabs_->setAccessibleName(tr("Workspace detail section"));
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  // The order here fixes the tab indexes, and the pages are added to pages_ in the same order. The
  // std::string temporary supplies a terminated string that lives until tr() has returned.
  for (auto section : {WorkspaceDetailSection::overview, WorkspaceDetailSection::settings})
    tabs_->addTab(tr(std::string(rawValue(section)).c_str()));
  tabs_->setFixedWidth(220);
  // Connected after the tabs are added because the first addTab() already emits currentChanged, at
  // a time when pages_ is still null.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    const auto section = index == 1 ? WorkspaceDetailSection::settings : WorkspaceDetailSection::overview;
    model_->selectedDetailSection = section;
    pages_->setCurrentIndex(index);
    // Each tab starts at its top.
    scrollArea(section)->verticalScrollBar()->setValue(0);
  });
  column->addWidget(tabs_, 0, Qt::AlignHCenter);
  return bar;
}

QScrollArea* ProfileDetailView::buildPage(const char* name, const std::vector<BoundView*>& cards) {
  auto* area = new QScrollArea(this);
  area->setObjectName(name);
  // The content follows the width of the viewport. With the horizontal bar switched off, a card
  // whose minimum width is larger would be cut off, so long texts on the cards have to wrap.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(area);
  content->setObjectName("pageContent");
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(10);
  // The cards arrive as children of the editor and move into the page's content widget. Entering
  // them in cards_ is what makes refresh() reach them; a card left out would keep its first state.
  for (BoundView* card : cards) {
    card->setParent(content);
    column->addWidget(card);
    cards_.push_back(card);
  }
  // The stretch takes the spare height, so a few short cards stay at the top instead of being
  // spread over the page.
  column->addStretch(1);
  // The layout is already in place here, as QScrollArea needs it to size the widget it is given.
  area->setWidget(content);
  return area;
}

// Builds the four overview cards in display order. Each one leaves a fill function behind that
// reads the working copy afresh, so nothing drawn from the workspace is fixed at build time apart
// from the static texts.
std::vector<BoundView*> ProfileDetailView::overviewSections() {
  ProfileDetailModel& m = *model_;
  const auto save = [&m] { m.saveEditedProfile(); };
  std::vector<BoundView*> cards;

  // Browsers.
  {
    auto* card = new EditorCard(
        "browserSection", "globe", tr("Browser"), true,
        [this] {
          model_->addBrowserGroup();
          refresh();
        },
        this);
    auto* empty = new QWidget(card);
    empty->setObjectName("browserEmptyState");
    auto* row = new QHBoxLayout(empty);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* info = new QLabel(empty);
    info->setPixmap(tintedSymbol("info.circle", 12, palette().color(QPalette::PlaceholderText)));
    row->addWidget(info);
    // Wrapped: one long line would widen every card past a small window.
    QLabel* hint =
        secondaryLabel(tr("No browser yet. Add one to open it when you switch to this workspace."), 12, empty);
    hint->setWordWrap(true);
    row->addWidget(hint, 1);
    card->card()->content()->addWidget(empty);
    // The 1 equals the number of widgets already in the content layout, here the empty state; the
    // deeplink card passes 2 for its caption and empty state. Adding another fixed widget above
    // the rows means raising it. The rows are shared because the fill function that holds them
    // must be copyable.
    auto rows = std::make_shared<KeyedRows>(card->card()->content(), 1);
    card->fill = [this, card, empty, rows, save, &m] {
      const auto& browsers = m.editedProfile().browsers;
      // Browser groups are counted in full, unlike the other lists, which count enabled items.
      card->card()->header()->setCount(browsers.size());
      empty->setVisible(browsers.empty());
      // A row is known by its id together with its occurrence, so two items with the same id still
      // get a row each, with occurrences telling them apart.
      rows->sync(idsOf(browsers), [this, card, save, &m](const Uuid& id, int occurrence) {
        // The name, Space layouts and Firefox profiles are passed as functions, so the card asks
        // for the current values whenever it needs them. The delete callback copies the id,
        // because the reference handed to this function need not outlive the call.
        EditorItemViews::BrowserGroupCardArgs args{
            itemBinding<BrowserGroup>([&m]() -> std::vector<BrowserGroup>& { return m.edited().browsers; }, id,
                                      occurrence, nullptr),
            [&m] { return m.editedProfile().name; },
            [&m] { return m.editedProfile().spaceLayouts; },
            save,
            [this, id] {
              model_->removeBrowserGroup(id);
              refresh();
            },
            {services_.detector, [&m](BrowserType type) { return m.firefoxProfilesFor(type); }, services_.isInstalled,
             services_.monitors, services_.monitorLabels, services_.spaceCounts, services_.openSingleURL}};
        return EditorItemViews::browserGroupCard(std::move(args), card);
      });
    };
    cards.push_back(card);
  }

  // Applications.
  {
    // No add action is passed because the button has to refer to the picker, and the picker needs
    // this card as its parent. The button is added to the header further down.
    auto* card = new EditorCard("applicationSection", "app.badge", tr("Application"), true, nullptr, this);
    ApplicationPickerServices pickerServices{
        {services_.monitors, services_.monitorLabels, services_.spaceCounts, services_.analytics, services_.dialogs,
         EditorPickerViews::presentAppOptionTemplatePicker},
        services_.defaultApplication,
        [&dialogs = services_.dialogs](QWidget* parent, const std::string& item) -> std::optional<OpeningApplication> {
          // The dialog is given the bare file name: for "/home/me/notes.txt" it receives
          // "notes.txt". A cancelled choice becomes nullopt.
          auto chosen = dialogs.chooseApplication(parent, std::filesystem::path(item).filename().string());
          if (!chosen) return std::nullopt;
          return OpeningApplication{chosen->name, chosen->path, std::nullopt};
        },
        EditorPickerViews::presentAppListPicker};
    BoundView* picker = EditorPickerViews::applicationPicker(
        fieldBinding(m, &BrowserProfile::applications), [&m] { return m.editedProfile().spaceLayouts; },
        flagBinding(m.isApplicationAddRequested), false, pickerServices, card);
    card->card()->content()->addWidget(picker);
    // The card's add button only asks; the picker opens its chooser.
    card->card()->header()->layout()->addWidget(EditorPickerViews::sectionAddButton(
        [&m, picker] {
          // The flag is set first and the picker refreshed second, because the picker learns of
          // the request by reading the flag during its refresh.
          m.isApplicationAddRequested = true;
          picker->refresh();
        },
        false, card->card()->header()));
    // The picker handles its own rows, so this card needs no KeyedRows and just passes the refresh
    // on.
    card->fill = [card, picker, &m] {
      card->card()->header()->setCount(enabledCount(m.editedProfile().applications));
      picker->refresh();
    };
    cards.push_back(card);
  }

  // Folders.
  {
    auto* card = new EditorCard(
        "folderSection", "folder.fill", tr("Folder"), true,
        [this] {
          // The panel waits in an event loop of its own: the editor may have gone or show another
          // workspace by the time it answers, and then the answer belongs to none.
          QPointer<ProfileDetailView> self(this);
          // Copied before the panel opens, so the id survives even if the model is given another
          // workspace meanwhile.
          const Uuid openedFor = model_->editedProfile().id;
          auto path = services_.dialogs.chooseFolder(window());
          // The pointer must be tested first: if the editor was destroyed while the panel was
          // open, reading model_ would touch freed memory. A cancelled panel gives no path and
          // changes nothing.
          if (!self || !path || model_->editedProfile().id != openedFor) return;
          model_->addFolder(*path);
          refresh();
        },
        this);
    QWidget* empty = sectionEmptyState("folder.badge.plus", tr("No folders added"),
                                       tr("Add frequently used folders for quick access"), card);
    empty->setObjectName("folderEmptyState");
    card->card()->content()->addWidget(empty);
    card->card()->content()->setSpacing(4);
    auto rows = std::make_shared<KeyedRows>(card->card()->content(), 1);
    card->fill = [this, card, empty, rows, save, &m] {
      const auto& folders = m.editedProfile().folders;
      card->card()->header()->setCount(enabledCount(folders));
      // The empty state follows the list, not the count of enabled folders.
      empty->setVisible(folders.empty());
      // Unlike the browser cards, the folder binding gets the save function itself, so a changed
      // row value is saved as soon as it is written.
      rows->sync(idsOf(folders), [this, card, save, &m](const Uuid& id, int occurrence) {
        return EditorPickerViews::folderItemRow(
            itemBinding<FolderItem>([&m]() -> std::vector<FolderItem>& { return m.edited().folders; }, id, occurrence,
                                    save),
            [this, id] {
              model_->removeFolder(id);
              refresh();
            },
            card);
      });
    };
    cards.push_back(card);
  }

  // Deeplinks.
  {
    auto* card = new EditorCard(
        "deeplinkSection", "link.circle", tr("Deeplink"), true,
        [this] {
          // The flag allows one picker at a time. It is set before the picker is presented and
          // cleared by the last callback; the two append callbacks leave it set, so adding a link
          // or an application does not by itself permit a second picker.
          if (model_->showingDeeplinkPicker) return;
          model_->showingDeeplinkPicker = true;
          DeeplinkPickerPresenter::present({model_->editedProfile().applications,
                                            [this](const QuickLink& link) {
                                              model_->appendQuickLink(link);
                                              refresh();
                                            },
                                            [this](const ApplicationInfo& app) {
                                              model_->appendApplication(app);
                                              refresh();
                                            },
                                            [this] { model_->showingDeeplinkPicker = false; }},
                                           this);
        },
        this);
    auto* caption = secondaryLabel(tr("Jump directly into apps or app screens with custom deep links."), 13, card);
    caption->setObjectName("deeplinkCaption");
    caption->setContentsMargins(4, 0, 4, 0);
    caption->setWordWrap(true);
    card->card()->content()->setSpacing(8);
    card->card()->content()->addWidget(caption);
    QWidget* empty = sectionEmptyState("link.badge.plus", tr("No deeplinks added"),
                                       tr("Create custom app links and quick shortcuts"), card);
    empty->setObjectName("deeplinkEmptyState");
    card->card()->content()->addWidget(empty);
    // Starts after the caption and the empty state. The caption stays visible with or without
    // links, while the empty state comes and goes with the list.
    auto rows = std::make_shared<KeyedRows>(card->card()->content(), 2);
    card->fill = [this, card, empty, rows, save, &m] {
      const auto& links = m.editedProfile().quickLinks;
      card->card()->header()->setCount(enabledCount(links));
      empty->setVisible(links.empty());
      rows->sync(idsOf(links), [this, card, save, &m](const Uuid& id, int occurrence) {
        // The row gets the applications as a function, so one added later, for example from the
        // deeplink picker, is seen without building the row again.
        EditorItemViews::QuickLinkRowArgs args{
            itemBinding<QuickLink>([&m]() -> std::vector<QuickLink>& { return m.edited().quickLinks; }, id, occurrence,
                                   save),
            [&m] { return m.editedProfile().applications; },
            [this, id] {
              model_->removeQuickLink(id);
              refresh();
            },
            services_.deeplinks,
            services_.analytics,
            services_.main};
        return EditorItemViews::quickLinkRow(std::move(args), card);
      });
    };
    cards.push_back(card);
  }
  return cards;
}

std::vector<BoundView*> ProfileDetailView::settingsSections() {
  ProfileDetailModel& m = *model_;
  std::vector<BoundView*> cards;
  // Kept in settings_ as well as in the card list, since settingsSection() hands it out. Its
  // callback redraws the whole editor, so the header and the other cards follow a change made
  // there.
  settings_ = new WorkspaceSettingsSection(
      m, services_.store, services_.main, services_.hotkeyHooks, [this] { refresh(); }, this);
  cards.push_back(settings_);
  auto* card = new EditorCard("environmentSection", "key.horizontal", tr("Environment"), false, nullptr, this);
  BoundView* picker = EditorPickerViews::environmentPicker(fieldBinding(m, &BrowserProfile::environmentCredentials),
                                                           flagBinding(m.isEnvironmentAddRequested), false,
                                                           services_.dialogs, services_.aws, card);
  card->card()->content()->addWidget(picker);
  // Works like the application card's button: set the request flag, then refresh the picker so
  // that it reads it.
  card->card()->header()->layout()->addWidget(EditorPickerViews::sectionAddButton(
      [&m, picker] {
        m.isEnvironmentAddRequested = true;
        picker->refresh();
      },
      false, card->card()->header()));
  card->fill = [picker] { picker->refresh(); };
  cards.push_back(card);
  return cards;
}

// Relies on the page order set in the constructor: index 0 is the overview page, index 1 the
// settings page.
QScrollArea* ProfileDetailView::scrollArea(WorkspaceDetailSection section) const {
  return qobject_cast<QScrollArea*>(pages_->widget(section == WorkspaceDetailSection::overview ? 0 : 1));
}

// Goes through the tab bar, so its currentChanged handler updates the model, the page and the
// scroll position together. Choosing the tab that is already current emits nothing and leaves the
// scroll position alone.
void ProfileDetailView::selectSection(WorkspaceDetailSection section) {
  tabs_->setCurrentIndex(section == WorkspaceDetailSection::overview ? 0 : 1);
}

void ProfileDetailView::setProfile(const BrowserProfile& profile) {
  // Sheets are closed before the model takes the new workspace, so whatever their rejection
  // triggers still meets the old one. An update of the same workspace has the same id and leaves
  // open sheets alone.
  if (profile.id != model_->editedProfile().id) closeSheets();
  model_->handleProfileChange(profile);
}

// A sheet answers for the workspace it was opened for; the sheets are children of this editor, so
// another workspace shown here closes them unanswered.
void ProfileDetailView::closeSheets() {
  // The search covers all levels below the editor, so a dialog opened by a row deep in a card is
  // found too. Hidden dialogs are skipped.
  for (QDialog* sheet : findChildren<QDialog*>())
    if (sheet->isVisible()) sheet->reject();
}

void ProfileDetailView::showSaveFailure(const SaveResult& saved) {
  showSaveFailureAlert(window(), tr("Your last changes to this workspace were not saved and have been undone."), saved);
}

// The tint is painted and the name's colour is its palette: a style sheet here would send every
// widget below through the style sheet engine, which made each workspace shown cost many times more.
void ProfileDetailView::applyColors() {
  const ProfileColor color = model_->editedProfile().profileColor;
  // shownColor_ starts empty, so the first call applies the colour even if it equals a default;
  // later refreshes with the same colour cost no palette change or repaint.
  if (shownColor_ == color) return;
  shownColor_ = color;
  QPalette ink = name_->palette();
  ink.setColor(QPalette::WindowText, qColor(color));
  name_->setPalette(ink);
  // The name repaints through its palette, but the tint belongs to this widget and needs its own
  // repaint.
  update();
}

void ProfileDetailView::paintEvent(QPaintEvent*) {
  if (!shownColor_) return;
  QColor tint = qColor(*shownColor_);
  // Alpha runs from 0 to 255, so 8 gives about 3 percent of the workspace colour over the
  // background.
  tint.setAlpha(8);
  QPainter(this).fillRect(rect(), tint);
}

// Safe to call as often as needed: values are read from the working copy again and nothing is
// written back. Callers that change the model's lists rely on it to bring rows and counts in line.
void ProfileDetailView::refresh() {
  const BrowserProfile& p = model_->editedProfile();
  if (icon_->iconSymbol() != p.iconSymbol) icon_->setIconSymbol(p.iconSymbol);
  name_->setFullText(qtext(p.name));
  subtitle_->setProfile(p);
  applyColors();
  for (BoundView* card : cards_) card->refresh();
}

void ProfileDetailView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored, and do not count as a first appearance. The flag limits loading the browser profiles
  // to once per editor.
  if (appeared_ || event->spontaneous()) return;
  appeared_ = true;
  model_->loadBrowserProfiles();
}

QWidget* ProfileEditorDetailFactory::makeDetailView(const BrowserProfile& profile, QWidget* parent) {
  // The editor keeps a reference to the factory's own services_, so the factory must outlive the
  // editors it makes.
  return new ProfileDetailView(profile, services_, parent);
}

bool ProfileEditorDetailFactory::updateDetailView(QWidget* view, const BrowserProfile& profile) {
  // A null view or a widget of another class gives a null cast, and false tells the caller that
  // the workspace was not taken over.
  auto* editor = qobject_cast<ProfileDetailView*>(view);
  if (!editor) return false;
  editor->setProfile(profile);
  return true;
}

}  // namespace lw

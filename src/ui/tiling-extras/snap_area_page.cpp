/*
 * Builds the page where snapping options and the action for each screen edge and corner are set.
 * Controls are loaded from the model and send what the user picks straight back to it.
 * Notifications from elsewhere reload the pop-ups or the snapping checkbox, and changes to the
 * screens decide again whether the portrait table shows. Both tables share buildTable and fill; a
 * pop-up carries its position as a tag, which is how its entry in the model is found.
 */
#include "ui/tiling-extras/snap_area_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "base/notification_center.h"
#include "tiling-extras/engine_notifications.h"

// Resources of a static library are registered by hand; outside any namespace, as Qt requires.
static void registerTilingResources() { Q_INIT_RESOURCE(tiling); }

namespace lw {

namespace note = engine_notification;

namespace {

// The toolkit's screens, enough to tell their orientation.
ScreenContext toolkitScreens() {
  // The full geometry serves for both rectangles and y is left unflipped: only width against
  // height is of use here.
  ScreenContext context;
  for (QScreen* screen : QGuiApplication::screens()) {
    QRect g = screen->geometry();
    Rect frame{static_cast<double>(g.x()), static_cast<double>(g.y()), static_cast<double>(g.width()),
               static_cast<double>(g.height())};
    context.screens.push_back(Screen{screen->name().toStdString(), frame, frame, 0});
  }
  return context;
}

const char* selectName(DisplayOrientation orientation, Directional position) {
  static const std::array<const char*, 8> landscape{
      "topLeftLandscapeSelect", "topLandscapeSelect",        "topRightLandscapeSelect", "leftLandscapeSelect",
      "rightLandscapeSelect",   "bottomLeftLandscapeSelect", "bottomLandscapeSelect",   "bottomRightLandscapeSelect"};
  static const std::array<const char*, 8> portrait{
      "topLeftPortraitSelect", "topPortraitSelect",        "topRightPortraitSelect", "leftPortraitSelect",
      "rightPortraitSelect",   "bottomLeftPortraitSelect", "bottomPortraitSelect",   "bottomRightPortraitSelect"};
  // Positions count from 1 in the order of the arrays above: 5 gives index 4, rightLandscapeSelect
  // or rightPortraitSelect. The position must lie between 1 and 8.
  std::size_t i = static_cast<std::size_t>(position) - 1;
  return orientation == DisplayOrientation::landscape ? landscape[i] : portrait[i];
}

// Where each position's pop-up sits around the screen drawing, row and column.
std::pair<int, int> cell(Directional position) {
  // Row 1, column 1 belongs to the drawing itself. The default is the bottom right corner, the one
  // position without a case.
  switch (position) {
    case Directional::tl:
      return {0, 0};
    case Directional::t:
      return {0, 1};
    case Directional::tr:
      return {0, 2};
    case Directional::l:
      return {1, 0};
    case Directional::r:
      return {1, 2};
    case Directional::bl:
      return {2, 0};
    case Directional::b:
      return {2, 1};
    default:
      return {2, 2};
  }
}

}  // namespace

QIcon actionImage(const std::string& imageName) {
  // A static initializer runs once, on the first call, so the resources are registered before the
  // first icon is looked up.
  static const bool registered = (registerTilingResources(), true);
  (void)registered;
  return QIcon(":/tiling/" + QString::fromStdString(imageName) + ".svg");
}

SnapAreaViewController::SnapAreaViewController(SnapAreaPageModel::Dependencies deps,
                                               std::function<ScreenContext()> screens, QWidget* parent)
    : QWidget(parent), model_(std::move(deps)), screens_(std::move(screens)) {
  // An empty function means the real screens; a caller can pass its own to decide the orientation.
  if (!screens_) screens_ = toolkitScreens;
  auto* layout = new QVBoxLayout(this);
  auto box = [this, layout](const QString& title, const char* name) {
    auto* b = new QCheckBox(title, this);
    b->setObjectName(name);
    layout->addWidget(b);
    return b;
  };
  windowSnappingCheckbox_ = box(tr("Snap windows by dragging"), "windowSnappingCheckbox");
  unsnapRestoreButton_ = box(tr("Restore the window's size when it is dragged out of a snap"), "unsnapRestoreButton");
  animateFootprintCheckbox_ = box(tr("Animate the snap preview"), "animateFootprintCheckbox");
  hapticFeedbackCheckbox_ = box(tr("Haptic feedback on snap"), "hapticFeedbackCheckbox");
  missionControlDraggingCheckbox_ =
      box(tr("Hold dragged windows back from the screen's top edge"), "missionControlDraggingCheckbox");
  // No pointing device here gives haptic feedback.
  hapticFeedbackCheckbox_->setEnabled(false);
  hapticFeedbackCheckbox_->setToolTip(tr("Haptic feedback is not available on this system."));

  auto* landscape = new QGroupBox(tr("Landscape screens"), this);
  (new QVBoxLayout(landscape))->addWidget(buildTable(DisplayOrientation::landscape, landscapeSelects_));
  layout->addWidget(landscape);
  auto* portrait = new QGroupBox(tr("Portrait screens"), this);
  portrait->setObjectName("portraitStackView");
  (new QVBoxLayout(portrait))->addWidget(buildTable(DisplayOrientation::portrait, portraitSelects_));
  layout->addWidget(portrait);
  portraitStackView_ = portrait;
  layout->addStretch();

  auto s = model_.loadBoxStates();
  windowSnappingCheckbox_->setChecked(s.windowSnapping);
  unsnapRestoreButton_->setChecked(s.unsnapRestore);
  animateFootprintCheckbox_->setChecked(s.animateFootprint);
  hapticFeedbackCheckbox_->setChecked(s.hapticFeedback);
  missionControlDraggingCheckbox_->setChecked(s.missionControlDragging);
  missionControlDraggingCheckbox_->setHidden(s.missionControlDraggingHidden);
  // Needs both tables built, as it walks their pop-ups; the call after it needs portraitStackView_
  // set.
  loadSnapAreas();
  updatePortraitVisibility();

  // clicked is not emitted by setChecked, so loading a state does not write it back to the model.
  connect(windowSnappingCheckbox_, &QCheckBox::clicked, this, [this](bool on) { model_.toggleWindowSnapping(on); });
  connect(unsnapRestoreButton_, &QCheckBox::clicked, this, [this](bool on) { model_.toggleUnsnapRestore(on); });
  connect(animateFootprintCheckbox_, &QCheckBox::clicked, this, [this](bool on) { model_.toggleAnimateFootprint(on); });
  connect(hapticFeedbackCheckbox_, &QCheckBox::clicked, this, [this](bool on) { model_.toggleHapticFeedback(on); });
  connect(missionControlDraggingCheckbox_, &QCheckBox::clicked, this,
          [this](bool on) { model_.toggleMissionControlDragging(on); });

  // The observers hold a QPointer, not this, so one called after the page is gone does nothing.
  QPointer<SnapAreaViewController> self(this);
  NotificationCenter& center = model_.dependencies().center;
  for (const char* name : {note::configImported, note::defaultSnapAreas})
    observers_.push_back(center.addObserver(name, [self](const json::Json&) {
      if (self) self->loadSnapAreas();
    }));
  observers_.push_back(center.addObserver(note::windowSnapping, [self](const json::Json&) {
    if (self) self->windowSnappingCheckbox_->setChecked(self->model_.windowSnappingChecked());
  }));
  observers_.push_back(center.addObserver(note::appWillBecomeActive, [self](const json::Json&) {
    if (self) self->updatePortraitVisibility();
  }));
  // Turning a monitor from 1920 by 1080 to 1080 by 1920 changes its geometry, which may bring in
  // the portrait table.
  auto watchScreen = [this](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &SnapAreaViewController::updatePortraitVisibility);
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
    watchScreen(screen);
    updatePortraitVisibility();
  });
  // A removed screen is still listed while this signal runs: look again once it has gone.
  connect(qApp, &QGuiApplication::screenRemoved, this, &SnapAreaViewController::updatePortraitVisibility,
          Qt::QueuedConnection);
}

SnapAreaViewController::~SnapAreaViewController() = default;

QWidget* SnapAreaViewController::buildTable(DisplayOrientation orientation, std::array<QComboBox*, 8>& selects) {
  auto* table = new QWidget(this);
  auto* grid = new QGridLayout(table);
  auto* screen = new QFrame(table);
  screen->setFrameShape(QFrame::Box);
  screen->setMinimumSize(orientation == DisplayOrientation::landscape ? QSize(120, 72) : QSize(60, 100));
  grid->addWidget(screen, 1, 1, Qt::AlignCenter);
  for (std::size_t i = 0; i < selects.size(); ++i) {
    // The list must run in position order, since landscapeSelect and portraitSelect look a pop-up
    // up at position minus 1.
    Directional position = snapAreaPopUpPositions()[i];
    auto* popUp = new QComboBox(table);
    popUp->setObjectName(selectName(orientation, position));
    popUp->setProperty("tag", static_cast<int>(position));
    popUp->setIconSize(QSize(18, 12));
    auto [row, column] = cell(position);
    grid->addWidget(popUp, row, column);
    // activated fires on a user's choice and not on setCurrentIndex, so filling stores nothing.
    // The item's tag is sent and not its index, because separators take up indexes too.
    connect(popUp, QOverload<int>::of(&QComboBox::activated), this, [this, popUp, orientation](int index) {
      model_.choose(orientation, popUp->property("tag").toInt(), popUp->itemData(index).toInt());
    });
    selects[i] = popUp;
  }
  return table;
}

void SnapAreaViewController::fill(QComboBox* popUp, DisplayOrientation orientation) {
  auto menu = model_.menu(orientation, popUp->property("tag").toInt());
  // With no menu from the model the pop-up keeps what it had.
  if (!menu) return;
  // fill runs again on every reload; without this the entries would pile up.
  popUp->clear();
  for (const auto& item : menu->items) {
    if (item.separator) {
      popUp->insertSeparator(popUp->count());
      continue;
    }
    QIcon icon;
    if (!item.imageName.empty()) icon = actionImage(item.imageName);
    popUp->addItem(icon, QString::fromStdString(item.title), item.tag);
    // The item just added is last: after two items and a separator it is the fourth, so count() is
    // 4 and the index 3. When no tag matches, the current item stays the one Qt picked on filling,
    // the first.
    if (item.tag == menu->selectedTag) popUp->setCurrentIndex(popUp->count() - 1);
  }
}

void SnapAreaViewController::loadSnapAreas() {
  // Both tables are filled even while the portrait one is hidden, so it is up to date when a
  // portrait screen appears.
  for (auto* popUp : landscapeSelects_) fill(popUp, DisplayOrientation::landscape);
  for (auto* popUp : portraitSelects_) fill(popUp, DisplayOrientation::portrait);
}

void SnapAreaViewController::updatePortraitVisibility() {
  // Hides the whole group box, title and pop-ups; the screens are asked afresh on each call.
  portraitStackView_->setHidden(!SnapAreaPageModel::portraitRowVisible(screens_()));
}

QComboBox* SnapAreaViewController::landscapeSelect(Directional position) const {
  // A position of 0 wraps to a huge unsigned index, so the bound check below turns it away too,
  // with null.
  auto i = static_cast<std::size_t>(position) - 1;
  return i < landscapeSelects_.size() ? landscapeSelects_[i] : nullptr;
}

QComboBox* SnapAreaViewController::portraitSelect(Directional position) const {
  auto i = static_cast<std::size_t>(position) - 1;
  return i < portraitSelects_.size() ? portraitSelects_[i] : nullptr;
}

}  // namespace lw

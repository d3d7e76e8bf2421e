/*
 * Draws the picker as a fixed-size dialog: a header over a stack of three pages, with the painted
 * cards that the first two list. State sits in the model; input handlers write to it, and
 * refresh(), refreshForm() and refreshFooter() read it back into the widgets. The model gets
 * accept() as its way to close the sheet. App rows and their confirmations are built once and
 * rearranged, while action rows and form fields are rebuilt when the preset or action behind them
 * changes.
 */
#include "ui/pickers/deeplink_picker_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <filesystem>
#include <set>

#include "platform/apps/desktop_entry.h"
#include "ui/common/app_icon_provider.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

// Milliseconds, shared by the cards' hover and by fadeIn(), so a change alters both.
constexpr int kAnimationMs = 150;
constexpr int kIconSize = 30;
const QColor kOrange(255, 149, 0);
const QColor kGreen(52, 199, 89);
const QColor kRed(255, 59, 48);

QString tx(const char* english) { return QCoreApplication::translate("DeeplinkPicker", english); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Works on a copy, so the colour constants and palette colours passed in keep their own alpha.
QColor withAlpha(QColor color, qreal opacity) {
  color.setAlphaF(opacity);
  return color;
}

QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }
QColor secondary(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

// The icon of the application a desktop file describes, else the catalogue's application symbol.
QIcon applicationIcon(const std::optional<std::string>& path) {
  // An entry that can't be read, or that names no icon, falls through to the symbol just as an
  // absent path does.
  if (path) {
    const std::filesystem::path file(*path);
    if (auto entry = apps::readDesktopEntry(file, file.filename().string()); entry && !entry->icon.empty())
      return AppIconProvider::iconNamed(entry->icon);
  }
  QIcon symbol = symbolIcon("app.badge");
  return symbol.isNull() ? AppIconProvider::appSymbol() : symbol;
}

// Resizable content fills the viewport even when it is short, which lets the stretch at a page's
// end push the rows to the top. setWidget() takes ownership, so the pages can be made without a
// parent.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setBackgroundRole(QPalette::Base);
  scroll->setWidget(content);
  return scroll;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

// Plain text keeps a preset's name from being read as markup. A heading that needs markup switches
// the format itself, after escaping its text.
QLabel* caption(const QString& title, QWidget* parent, qreal points = 12, QFont::Weight weight = QFont::Medium) {
  auto* label = new QLabel(title, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(sized(label->font(), points, weight));
  return label;
}

}  // namespace

// ---- cards ----

PickerCard::PickerCard(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  animation_ = new QVariantAnimation(this);
  animation_->setDuration(kAnimationMs);
  animation_->setEasingCurve(QEasingCurve::InOutQuad);
  // hover_ runs from 0 (at rest) to 1 (highlighted). paintEvent() scales fills and outlines by it,
  // so each animation step needs a repaint.
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    hover_ = value.toReal();
    QWidget::update();
  });
}

// The height is the icon plus the 8 above and below that paintEvent() insets: 30 + 16 = 46. Change
// the two together.
QSize PickerCard::sizeHint() const { return {200, kIconSize + 16}; }

void PickerCard::setHovered(bool hovered) {
  // A disabled card never highlights.
  if (!isEnabled() || hovered == hovered_) return;
  hovered_ = hovered;
  // start() does nothing on a running animation, so the old run must end first. The new one begins
  // at the present hover_, so turning back halfway doesn't jump: leaving at 0.4 fades from 0.4 to
  // 0.
  animation_->stop();
  animation_->setStartValue(hover_);
  animation_->setEndValue(hovered ? 1.0 : 0.0);
  animation_->start();
}

void PickerCard::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  setHovered(true);
}

void PickerCard::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  setHovered(false);
}

// Paints the whole card from what title(), subtitle(), icon(), badge() and dimmed() return. The
// icon has a fixed size and the badge is as wide as its text, so the badge is measured before the
// two text lines, which get the room that is left.
void PickerCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (dimmed()) p.setOpacity(0.5);
  // Half a pixel in on each side puts the 1-wide outline on pixel centres, so it is neither
  // blurred nor cut off at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, 8, 8);
  if (hover_ > 0) {
    p.fillPath(shape, withAlpha(palette().color(QPalette::Button), hover_));
    p.setPen(QPen(withAlpha(QColor(Qt::gray), 0.2 * hover_), 1));
    p.drawPath(shape);
  }

  // Icon, two lines, badge: 12 apart, inside 12 × 8 insets.
  const QRect content = rect().adjusted(12, 8, -12, -8);
  const QRect iconBox(content.left(), content.center().y() - kIconSize / 2, kIconSize, kIconSize);
  {
    // The clip and the lowered opacity must end with the icon, hence save() and restore(). On a
    // dimmed card the factors multiply: 0.5 × 0.35 = 0.175.
    p.save();
    if (dimmed()) p.setOpacity(p.opacity() * 0.35);
    QPainterPath clip;
    clip.addRoundedRect(iconBox, 6, 6);
    p.setClipPath(clip);
    p.drawPixmap(iconBox, icon(kIconSize));
    p.restore();
  }

  const Badge b = badge();
  const QFont badgeFont = sized(font(), 12, b.symbol.empty() ? QFont::Normal : QFont::Medium);
  const QFontMetrics bm(badgeFont);
  const int symbolSize = b.symbol.empty() ? 0 : 12;
  // The padding comes to 20 without a symbol and 38 with one (10 + 12 + 6 + 10), so a text 42 wide
  // with a symbol gives a badge of 80.
  const int badgeWidth = 10 + symbolSize + (symbolSize ? 6 : 0) + bm.horizontalAdvance(b.text) + 10;
  const int badgeHeight = bm.height() + 12;
  // QRect::right() is left + width - 1, hence the + 1. In a card 200 wide the content runs from 12
  // to 187, and a badge of 80 starts at 108 and ends on 187.
  const QRect badgeBox(content.right() - badgeWidth + 1, content.center().y() - badgeHeight / 2, badgeWidth,
                       badgeHeight);
  QPainterPath badgeShape;
  badgeShape.addRoundedRect(badgeBox, 6, 6);
  // A straight blend between the two opacities: the custom URL row goes from 0.06 to 0.12, so it
  // stands at 0.09 when hover_ is 0.5. Equal values give a badge that doesn't react.
  const qreal backgroundOpacity = b.background + (b.hoveredBackground - b.background) * hover_;
  p.fillPath(badgeShape, withAlpha(b.color, backgroundOpacity));
  if (!b.symbol.empty() && hover_ > 0) {
    p.setPen(QPen(withAlpha(b.color, 0.3 * hover_), 1));
    p.drawPath(badgeShape);
  }
  int x = badgeBox.left() + 10;
  if (symbolSize) {
    p.drawPixmap(QRect(x, badgeBox.center().y() - symbolSize / 2, symbolSize, symbolSize),
                 tintedSymbol(b.symbol, symbolSize, b.color, devicePixelRatioF()));
    x += symbolSize + 6;
  }
  p.setFont(badgeFont);
  p.setPen(b.color);
  p.drawText(QRect(x, badgeBox.top(), badgeBox.right() - x, badgeBox.height()), Qt::AlignVCenter, b.text);

  const int textLeft = iconBox.right() + 1 + 12;
  // In the same 200-wide card the icon covers 12 to 41, so the text starts at 54 and has 108 - 12
  // - 54 = 42 left. A badge that leaves no room gives 0 and not a negative width; longer text is
  // elided.
  const int textWidth = std::max(0, badgeBox.left() - 12 - textLeft);
  const QFont titleFont = sized(font(), 14, QFont::Medium);
  QFont subtitleFont = monospacedSubtitle() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font();
  subtitleFont = sized(subtitleFont, monospacedSubtitle() ? 12 : 13);
  const QFontMetrics tm(titleFont), sm(subtitleFont);
  const int total = tm.height() + 2 + sm.height();
  const int top = content.center().y() - total / 2;
  p.setFont(titleFont);
  p.setPen(dimmed() ? secondary(palette()) : palette().color(QPalette::WindowText));
  p.drawText(QRect(textLeft, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             tm.elidedText(title(), Qt::ElideRight, textWidth));
  p.setFont(subtitleFont);
  p.setPen(secondary(palette()));
  p.drawText(QRect(textLeft, top + tm.height() + 2, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             sm.elidedText(subtitle(), Qt::ElideRight, textWidth));
}

PresetAppRow::PresetAppRow(AppPreset preset, QWidget* parent) : PickerCard(parent), preset_(std::move(preset)) {
  setObjectName(qs("presetRow:" + preset_.appIdentity));
  appIcon_ = applicationIcon(std::nullopt);
  // The state at the moment of the press picks the callback. An installedOnly row calls
  // onRequestAdd also while its badge reads Cancel, because the view ties that callback to a
  // toggle in the model.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (state_ == PresetCardState::inProfile && onSelect) onSelect();
    if (state_ == PresetCardState::installedOnly && onRequestAdd) onRequestAdd();
  });
}

void PresetAppRow::update(PresetCardState state, std::optional<std::string> appPath, bool isConfirming) {
  // Must come before the new path is moved into appPath_. The icon is looked up again only when
  // the path differs, since this runs on every search keystroke and the lookup may read a desktop
  // entry.
  if (appPath != appPath_) appIcon_ = applicationIcon(appPath);
  state_ = state;
  appPath_ = std::move(appPath);
  isConfirming_ = isConfirming;
  // A missing application's card cannot be pressed.
  setEnabled(state_ != PresetCardState::notInstalled);
  setAccessibleName(title());
  // This class's own three-argument update() hides the inherited one, so the repaint has to name
  // QWidget.
  QWidget::update();
}

QPixmap PresetAppRow::icon(int size) const { return appIcon_.pixmap(size, size); }
QString PresetAppRow::title() const { return qs(preset_.displayName); }
QString PresetAppRow::subtitle() const { return qs(DeeplinkPickerModel::actionCountText(preset_)); }

// notInstalled leaves the switch for the last return, whose empty symbol also means normal weight
// and no outline in paintEvent(). Its two equal opacities keep the badge still.
PickerCard::Badge PresetAppRow::badge() const {
  switch (state_) {
    case PresetCardState::inProfile:
      return {"chevron.right", tx("Select"), accent(palette())};
    case PresetCardState::installedOnly:
      if (isConfirming_) return {"xmark", tx("Cancel"), kOrange};
      return {"plus", tx("Add"), kOrange};
    case PresetCardState::notInstalled:
      break;
  }
  return {"", tx("Not installed"), secondary(palette()), 0.06, 0.06};
}

CustomURLRow::CustomURLRow(std::function<void()> onTap, QWidget* parent) : PickerCard(parent) {
  setObjectName("customURLRow");
  setAccessibleName(title());
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

QPixmap CustomURLRow::icon(int size) const {
  return tintedSymbol("link.circle.fill", size, secondary(palette()), devicePixelRatioF());
}
QString CustomURLRow::title() const { return tx("Custom URL"); }
QString CustomURLRow::subtitle() const { return tx("Enter any URL scheme manually"); }
PickerCard::Badge CustomURLRow::badge() const {
  return {"chevron.right", tx("Select"), secondary(palette()), 0.06, 0.12};
}

PresetActionRow::PresetActionRow(PresetAction action, std::function<void()> onTap, QWidget* parent)
    : PickerCard(parent), action_(std::move(action)) {
  setObjectName(qs("actionRow:" + action_.id));
  // title() reads action_, which the initialiser list has already filled.
  setAccessibleName(title());
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

// A 16-point symbol centred in the icon box, not stretched.
QPixmap PresetActionRow::icon(int size) const {
  // The pixmap is sized in device pixels: 30 at a ratio of 2 gives 60 × 60. With the ratio set
  // before painting, the painter works in logical units, and the symbol lands at (30 - 16) / 2 =
  // 7.
  QPixmap box(size * devicePixelRatioF(), size * devicePixelRatioF());
  box.setDevicePixelRatio(devicePixelRatioF());
  box.fill(Qt::transparent);
  QPainter p(&box);
  const int inner = 16;
  p.drawPixmap(QRect((size - inner) / 2, (size - inner) / 2, inner, inner),
               tintedSymbol("arrow.turn.down.right", inner, accent(palette()), devicePixelRatioF()));
  return box;
}
QString PresetActionRow::title() const { return qs(action_.displayName); }
QString PresetActionRow::subtitle() const { return qs(action_.urlTemplate); }
PickerCard::Badge PresetActionRow::badge() const { return {"chevron.right", tx("Select"), accent(palette())}; }

// ---- the sheet ----

DeeplinkPickerView::DeeplinkPickerView(std::vector<ApplicationInfo> profileApps,
                                       std::function<void(const QuickLink&)> onSave,
                                       std::function<void(const ApplicationInfo&)> onAddApp,
                                       const DeeplinkPickerPresenter::Services& services, QWidget* parent)
    : QDialog(parent) {
  setObjectName("deeplinkPicker");
  setWindowTitle(tx("Add Deeplink"));
  setFixedSize(kWidth, kHeight);
  // The initialiser is positional, so its order must follow the fields of Dependencies. The model
  // is made before the widgets because refresh() and the handlers read it. The launcher and clock
  // are held by reference and must outlive the sheet. The installed-apps lookup is made here, once
  // for this sheet, and is empty when there is no factory for it.
  model_ = std::make_unique<DeeplinkPickerModel>(DeeplinkPickerModel::Dependencies{
      std::move(profileApps), std::move(onSave), std::move(onAddApp), [this] { accept(); }, services.launcher,
      services.clock, services.installedLookup ? services.installedLookup() : InstalledAppsCache::Lookup(),
      services.appIdentityAtPath, [this] { refreshFooter(); }});

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader());
  column->addWidget(divider(this));

  // The pages go in by PickerStep order: app list 0, action list 1, form 2. refresh() uses the
  // enum's value as the index, so a new step needs its page at the same place.
  steps_ = new QStackedWidget(this);
  auto* apps = new QWidget;
  appList_ = new QVBoxLayout(apps);
  appList_->setContentsMargins(12, 12, 12, 12);
  appList_->setSpacing(4);
  steps_->addWidget(scrolling(apps, steps_));
  auto* actions = new QWidget;
  actionList_ = new QVBoxLayout(actions);
  actionList_->setContentsMargins(12, 12, 12, 12);
  actionList_->setSpacing(4);
  steps_->addWidget(scrolling(actions, steps_));
  steps_->addWidget(buildFormPage());
  column->addWidget(steps_, 1);

  // Every card and confirmation lives for the sheet's life; the list shows those it needs.
  customRow_ = new CustomURLRow(
      [this] {
        model_->selectCustomURL();
        refresh();
      },
      apps);
  for (const auto& preset : AppPreset::all()) {
    auto* row = new PresetAppRow(preset, apps);
    row->hide();
    // The identity ties a preset to its row and its confirmation; refreshAppList() finds both by
    // it.
    const std::string id = preset.appIdentity;
    row->onSelect = [this, preset] {
      model_->selectPreset(preset);
      refresh();
    };
    row->onRequestAdd = [this, id] {
      model_->toggleAddConfirmation(id);
      refresh();
    };
    appRows_[id] = row;

    auto* confirmation = new QFrame(apps);
    confirmation->setObjectName(qs("addConfirmation:" + id));
    auto* outer = new QHBoxLayout(confirmation);
    outer->setContentsMargins(4, 0, 4, 4);
    auto* panel = new QFrame(confirmation);
    panel->setObjectName("addConfirmationPanel");
    // The #name selector limits the background to this panel, so the label and buttons inside keep
    // their own look. HexArgb puts the alpha first, as style sheets expect: 0.06 becomes 0f.
    panel->setStyleSheet(QString("#addConfirmationPanel { background: %1; border-radius: 6px; }")
                             .arg(withAlpha(accent(palette()), 0.06).name(QColor::HexArgb)));
    outer->addWidget(panel);
    auto* row2 = new QHBoxLayout(panel);
    row2->setContentsMargins(16, 8, 16, 8);
    row2->setSpacing(8);
    row2->addWidget(caption(tx("Add %1 to this workspace?").arg(qs(preset.displayName)), panel, 12, QFont::Normal));
    row2->addStretch(1);
    auto* cancel = new QPushButton(tx("Cancel"), panel);
    cancel->setObjectName("cancelAdd");
    cancel->setFlat(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return in the search
    // field could then press this one.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] {
      model_->cancelAddApp();
      refresh();
    });
    row2->addWidget(cancel);
    auto* add = new QPushButton(tx("Add"), panel);
    add->setObjectName("confirmAdd");
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this, preset] {
      model_->confirmAddApp(preset);
      refresh();
    });
    row2->addWidget(add);
    confirmation->hide();
    confirmations_[id] = confirmation;
  }
  // Fills the first page before the sheet is shown; showEvent() draws it again once the model has
  // looked up the applications.
  refresh();
}

DeeplinkPickerView::~DeeplinkPickerView() = default;

QWidget* DeeplinkPickerView::buildHeader() {
  auto* header = new QWidget(this);
  header->setBackgroundRole(QPalette::Button);
  header->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  back_ = new QToolButton(header);
  back_->setObjectName("back");
  back_->setAutoRaise(true);
  back_->setIcon(QIcon(tintedSymbol("chevron.left", 16, accent(palette()), devicePixelRatioF())));
  back_->setAccessibleName(tx("Back"));
  connect(back_, &QToolButton::clicked, this, [this] {
    model_->goBack();
    refresh();
  });
  row->addWidget(back_);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = caption({}, header, 15, QFont::DemiBold);
  title_->setObjectName("title");
  titles->addWidget(title_);
  subtitle_ = caption({}, header, 12, QFont::Normal);
  subtitle_->setObjectName("subtitle");
  subtitle_->setForegroundRole(QPalette::PlaceholderText);
  titles->addWidget(subtitle_);
  row->addLayout(titles, 1);
  trailing_ = new QPushButton(header);
  trailing_->setObjectName("trailing");
  // Return in a text field must neither save nor cancel.
  trailing_->setAutoDefault(false);
  // One button does two jobs: Save on the form, Cancel on the other steps. The press asks the
  // model the same question that refresh() asks for the button's text, so text and effect agree.
  connect(trailing_, &QPushButton::clicked, this, [this] {
    if (model_->showsSaveButton())
      model_->save();
    else
      model_->cancel();
  });
  row->addWidget(trailing_);
  column->addLayout(row);

  searchRow_ = new QWidget(header);
  auto* search = new QHBoxLayout(searchRow_);
  search->setContentsMargins(0, 0, 0, 0);
  search->setSpacing(6);
  auto* glass = new QLabel(searchRow_);
  glass->setPixmap(tintedSymbol("magnifyingglass", 14, secondary(palette()), devicePixelRatioF()));
  search->addWidget(glass);
  search_ = new QLineEdit(searchRow_);
  search_->setObjectName("search");
  search_->setPlaceholderText(tx("Search apps..."));
  search_->setFrame(false);
  // textChanged, unlike textEdited, also fires when code alters the text, so the clear button
  // reaches the model through this same handler.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& value) {
    model_->setSearchText(value.toStdString());
    refresh();
  });
  search->addWidget(search_, 1);
  clearSearch_ = new QToolButton(searchRow_);
  clearSearch_->setObjectName("clearSearch");
  clearSearch_->setAutoRaise(true);
  clearSearch_->setIcon(QIcon(tintedSymbol("xmark.circle.fill", 14, secondary(palette()), devicePixelRatioF())));
  clearSearch_->setAccessibleName(tx("Clear"));
  connect(clearSearch_, &QToolButton::clicked, search_, &QLineEdit::clear);
  search->addWidget(clearSearch_);
  column->addWidget(searchRow_);
  return header;
}

// The label, preview, check box and footer are built once here. fields_ starts as an empty column,
// which refreshForm() fills for the chosen action or the custom URL.
QWidget* DeeplinkPickerView::buildFormPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* form = new QWidget;
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(16, 16, 16, 16);
  formColumn->setSpacing(14);
  formColumn->addWidget(caption(tx("Label"), form));
  label_ = new QLineEdit(form);
  label_->setObjectName("label");
  label_->setPlaceholderText(tx("e.g. Open #project-alpha"));
  // textEdited fires for the user's typing only, so the setText() in refreshForm() doesn't come
  // back here as an edit.
  connect(label_, &QLineEdit::textEdited, this, [this](const QString& value) {
    model_->setLinkName(value.toStdString());
    refreshForm();
  });
  formColumn->addWidget(label_);
  fields_ = new QVBoxLayout;
  fields_->setSpacing(6);
  formColumn->addLayout(fields_);
  previewCaption_ = caption(tx("Resolved URL"), form, 11);
  previewCaption_->setForegroundRole(QPalette::PlaceholderText);
  formColumn->addWidget(previewCaption_);
  preview_ = new QLabel(form);
  preview_->setObjectName("resolvedURL");
  preview_->setTextFormat(Qt::PlainText);
  preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  preview_->setWordWrap(true);
  preview_->setFont(sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 11));
  preview_->setStyleSheet("QLabel { background: rgba(128, 128, 128, 30); border-radius: 6px; padding: 8px; }");
  formColumn->addWidget(preview_);
  runOnLaunch_ = new QCheckBox(tx("Run when workspace launches"), form);
  runOnLaunch_->setObjectName("runOnLaunch");
  formColumn->addWidget(runOnLaunch_);
  // The note says what the box does as it stands.
  auto* note = caption({}, form, 11, QFont::Normal);
  note->setObjectName("runOnLaunchNote");
  note->setForegroundRole(QPalette::PlaceholderText);
  formColumn->addWidget(note);
  const auto describe = [note](bool on) {
    note->setText(on ? tx("Opens this link every time the workspace launches.")
                     : tx("Opens this link only when you choose it."));
  };
  // The box starts unchecked, and toggled fires only on a change. If the model's value is false
  // too, no signal comes, so the note needs its first text from here.
  describe(false);
  connect(runOnLaunch_, &QCheckBox::toggled, this, [this, describe](bool on) {
    model_->setRunOnLaunch(on);
    describe(on);
  });
  formColumn->addStretch(1);
  column->addWidget(scrolling(form, page), 1);
  column->addWidget(divider(page));

  auto* footer = new QWidget(page);
  auto* bar = new QHBoxLayout(footer);
  bar->setContentsMargins(16, 10, 16, 10);
  bar->setSpacing(10);
  test_ = new QPushButton(tx("Test"), footer);
  test_->setObjectName("test");
  test_->setAutoDefault(false);
  connect(test_, &QPushButton::clicked, this, [this] {
    model_->runTest();
    refreshFooter();
  });
  bar->addWidget(test_);
  testResult_ = new QLabel(footer);
  testResult_->setObjectName("testResult");
  testResult_->setTextFormat(Qt::PlainText);
  testResult_->setFont(sized(testResult_->font(), 11));
  // An ignored width keeps a long failure message from claiming room through its size hint. The
  // label takes what the Test button leaves, and refreshFooter() elides the text to that.
  testResult_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(testResult_, 1);
  column->addWidget(footer);
  return page;
}

// Gives null for an identity that has no row, so callers must check the result.
PresetAppRow* DeeplinkPickerView::appRow(const std::string& appIdentity) const {
  auto it = appRows_.find(appIdentity);
  return it == appRows_.end() ? nullptr : it->second;
}

// The constructor drew the list before the lookup in appear(), whose results can move rows to
// other groups, so a second refresh() has to follow it.
void DeeplinkPickerView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  model_->appear();
  refresh();
}

// The page owns the effect, and clearing it at the end deletes it, so the page is painted directly
// again. The animation deletes itself when it stops.
void DeeplinkPickerView::fadeIn(QWidget* page) {
  auto* effect = new QGraphicsOpacityEffect(page);
  page->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", page);
  fade->setDuration(kAnimationMs);
  fade->setEasingCurve(QEasingCurve::InOutQuad);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Brings the header, the current step's page and the footer in line with the model. Handlers that
// may change the step call this one; typing in the form needs only refreshForm().
void DeeplinkPickerView::refresh() {
  const PickerStep step = model_->step();
  title_->setText(qs(model_->headerTitle()));
  subtitle_->setText(qs(model_->headerSubtitle()));
  back_->setVisible(model_->showsBackButton());
  searchRow_->setVisible(step == PickerStep::appList);
  clearSearch_->setVisible(!model_->searchText().empty());
  trailing_->setText(model_->showsSaveButton() ? tx("Save") : tx("Cancel"));
  // Cancel can be pressed at any time; only Save depends on canSave().
  trailing_->setEnabled(!model_->showsSaveButton() || model_->canSave());

  switch (step) {
    case PickerStep::appList:
      refreshAppList();
      break;
    case PickerStep::actionList:
      refreshActionList();
      break;
    case PickerStep::fieldForm:
      refreshForm();
      break;
  }
  // shownStep_ still holds the step drawn last time, so it must be compared before it is
  // overwritten below. Going from the form (2) to the action list (1) fades in; going forward, or
  // redrawing the same step, doesn't.
  const bool wentBack = static_cast<int>(step) < static_cast<int>(shownStep_);
  steps_->setCurrentIndex(static_cast<int>(step));
  if (wentBack) fadeIn(steps_->currentWidget());
  shownStep_ = step;
  refreshFooter();
}

void DeeplinkPickerView::refreshAppList() {
  // The rows stay (their hover with them); only their order, groups and inputs change. Captions
  // and dividers are made anew.
  std::set<QWidget*> kept{customRow_};
  for (const auto& [id, row] : appRows_) kept.insert(row);
  for (const auto& [id, confirmation] : confirmations_) kept.insert(confirmation);
  std::set<QWidget*> wasShown;
  // takeAt() hands over the layout item but leaves the widget alive, so the item is deleted here
  // and the widget only if it isn't kept. Cards and confirmation buttons have to survive, because
  // this often runs inside their own click signal.
  while (QLayoutItem* item = appList_->takeAt(0)) {
    if (QWidget* w = item->widget(); w && !kept.count(w)) delete w;
    delete item;
  }
  // Visibility must be noted before hide() wipes it out. It tells a confirmation that was already
  // open from one just opened, so that only the latter fades in below.
  for (QWidget* w : kept) {
    if (w->isVisible()) wasShown.insert(w);
    w->hide();  // shown again below when its group lists it
  }
  QWidget* list = appList_->parentWidget();
  for (const auto& group : model_->groups()) {
    auto* heading = caption(tx(group.caption.c_str()), list, 11, QFont::DemiBold);
    heading->setForegroundRole(QPalette::PlaceholderText);
    heading->setContentsMargins(4, 8, 4, 2);
    appList_->addWidget(heading);
    for (const AppPreset* preset : group.presets) {
      // at() throws for an unknown identity, so the model's presets must come from the same table
      // as the rows, AppPreset::all().
      PresetAppRow* row = appRows_.at(preset->appIdentity);
      // An empty optional is unequal to any string, so with no confirmation pending this is false
      // for every row.
      const bool confirming = model_->confirmingAddAppIdentity() == preset->appIdentity;
      row->update(group.state, model_->appPath(*preset), confirming);
      appList_->addWidget(row);
      row->show();
      QWidget* confirmation = confirmations_.at(preset->appIdentity);
      // The confirmation takes its place under its row even when closed, since a hidden widget
      // uses no room in the layout.
      appList_->addWidget(confirmation);
      confirmation->setVisible(confirming);
      if (confirming && !wasShown.count(confirmation)) fadeIn(confirmation);
    }
  }
  appList_->addWidget(divider(list));
  appList_->addWidget(customRow_);
  customRow_->show();
  appList_->addStretch(1);
}

void DeeplinkPickerView::refreshActionList() {
  const auto& preset = model_->selectedPreset();
  const std::string key = preset ? preset->appIdentity : std::string();
  // The rows stay while the application is the same. The count is 0 only before the first fill, as
  // the stretch added below is an item too, so an empty key can't skip that fill.
  if (key == actionListFor_ && actionList_->count() > 0) return;
  actionListFor_ = key;
  while (QLayoutItem* item = actionList_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (preset) {
    for (const auto& action : preset->actions) {
      // Each row's callback keeps its own copy of the action, because it is called long after this
      // loop has ended.
      actionList_->addWidget(new PresetActionRow(
          action,
          [this, action] {
            model_->selectAction(action);
            refresh();
          },
          actionList_->parentWidget()));
    }
  }
  actionList_->addStretch(1);
}

// Runs after every keystroke in the form. The fields are rebuilt only when the form turns to
// another action or to the custom URL; the preview, the Save button and the footer are brought up
// to date each time.
void DeeplinkPickerView::refreshForm() {
  const auto& action = model_->selectedAction();
  // The application's identity is part of the key because two applications may use the same action
  // id: identity "abc" with action "open" gives "abc/open".
  const std::string key = model_->isCustomMode() ? std::string("custom")
                          : action && model_->selectedPreset()
                              ? model_->selectedPreset()->appIdentity + "/" + action->id
                              : std::string();
  QWidget* form = label_->parentWidget();
  // Needed for more than speed: the fields' handlers call this method, and a rebuild on the same
  // key would delete the edit that is still sending its signal, along with its cursor and focus.
  if (key != formFor_) {
    formFor_ = key;
    label_->setText(qs(model_->linkName()));
    runOnLaunch_->setChecked(model_->runOnLaunch());
    while (QLayoutItem* item = fields_->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    if (model_->isCustomMode()) {
      fields_->addWidget(caption(tx("URL"), form));
      auto* url = new QLineEdit(qs(model_->customURL()), form);
      url->setObjectName("customURL");
      url->setPlaceholderText(tx("scheme://path?params"));
      url->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      connect(url, &QLineEdit::textEdited, this, [this](const QString& value) {
        model_->setCustomURL(value.toStdString());
        refreshForm();
      });
      fields_->addWidget(url);
    } else if (action) {
      for (const auto& field : action->fields) {
        // The heading is shown as rich text for the red star, so a label holding "<" must be
        // escaped first. The star's #ff3b30 is kRed (255, 59, 48) in hexadecimal.
        QString title = qs(field.label).toHtmlEscaped();
        if (field.required) title += " <span style=\"color:#ff3b30\">*</span>";
        auto* heading = caption({}, form);
        heading->setTextFormat(Qt::RichText);
        heading->setText(title);
        fields_->addWidget(heading);
        auto it = model_->fieldValues().find(field.key);
        // A key with no stored value gives an empty edit; looking it up with find() adds nothing
        // to the model's map.
        auto* edit = new QLineEdit(it == model_->fieldValues().end() ? QString() : qs(it->second), form);
        edit->setObjectName(qs("field:" + field.key));
        edit->setPlaceholderText(qs(field.placeholder.value_or("")));
        // The key is copied into the handler, since the edit outlives the loop's reference to the
        // field.
        connect(edit, &QLineEdit::textEdited, this, [this, key = field.key](const QString& value) {
          model_->setFieldValue(key, value.toStdString());
          refreshForm();
        });
        fields_->addWidget(edit);
        if (field.helpText) {
          auto* help = caption(qs(*field.helpText), form, 11, QFont::Normal);
          help->setWordWrap(true);
          help->setForegroundRole(QPalette::PlaceholderText);
          fields_->addWidget(help);
        }
      }
    }
  }
  // A custom URL can be read in its own edit, so the preview is for presets. When there is no
  // resolved URL, its caption and box are both hidden.
  const auto resolved = model_->isCustomMode() ? std::nullopt : model_->resolvedPresetURL();
  previewCaption_->setVisible(resolved.has_value());
  preview_->setVisible(resolved.has_value());
  preview_->setText(qs(resolved.value_or("")));
  // Typing comes here without passing through refresh(), so Save has to be enabled or disabled at
  // this point too.
  trailing_->setEnabled(model_->canSave());
  refreshFooter();
}

// Also the model's changed callback, so a test that ends later updates the result without touching
// the form. Idle and testing look alike on the button: a play symbol in the normal text colour.
void DeeplinkPickerView::refreshFooter() {
  const TestResult& result = model_->testResult();
  test_->setEnabled(model_->currentURL().has_value());
  std::string_view symbol = "play.fill";
  QColor color = palette().color(QPalette::ButtonText);
  if (result.kind == TestResult::Kind::success) {
    symbol = "checkmark.circle.fill";
    color = kGreen;
  } else if (result.kind == TestResult::Kind::failure) {
    symbol = "xmark.circle.fill";
    color = kRed;
  }
  test_->setIcon(QIcon(tintedSymbol(symbol, 14, color, devicePixelRatioF())));
  // The button's palette is copied, changed and set back, so its other colours stay. The colour is
  // set on each call, which also takes green or red away once the result is gone.
  QPalette buttonPalette = test_->palette();
  buttonPalette.setColor(QPalette::ButtonText, color);
  test_->setPalette(buttonPalette);
  const QString message = qs(model_->testResultText());
  testResult_->setToolTip(message);
  // The tooltip holds the whole message, as the label may show only part of it. Before the layout
  // has given the label a proper width, the text is still elided to 40 pixels at least.
  testResult_->setText(
      testResult_->fontMetrics().elidedText(message, Qt::ElideRight, std::max(40, testResult_->width())));
  QPalette resultPalette = testResult_->palette();
  // Red stands for everything but success, yet it is seen only on failure, because the other two
  // kinds have no text to draw.
  resultPalette.setColor(QPalette::WindowText, result.kind == TestResult::Kind::success ? kGreen : kRed);
  testResult_->setPalette(resultPalette);
}

}  // namespace lw

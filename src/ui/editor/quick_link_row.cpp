/*
 * Shows one deeplink as an editable row with its switches, icon, name, URL and shortcut. User
 * input goes to model_, and refresh() copies the link and the values the model derives from it
 * back into the widgets. The handlers listen to clicked and textEdited, which setChecked() and
 * setText() do not emit, so refresh() can set widgets without writing to the model again. Editing
 * the name swaps nameView_ for nameField_, and setHovered() decides when the pencil beside the
 * name fades in or out.
 */
#include "ui/editor/quick_link_row.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "hotkeys/hotkey_text.h"
#include "model/app_icon_at_path.h"
#include "ui/common/app_icon_provider.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/common/symbol_icon.h"
#include "ui/main/qt_preferences_windows.h"

namespace lw {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Opacity runs from 0 to 1. The colour comes from the widget's palette at the time of the call, so
// a pixmap or style sheet made from it keeps that colour until it is made again.
QColor accent(const QWidget* widget, qreal opacity = 1.0) {
  QColor c = widget->palette().color(QPalette::Highlight);
  c.setAlphaF(opacity);
  return c;
}

QColor secondary(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

// The widget's pixel ratio is passed along so that the symbol is rendered for the screen's
// density.
QIcon symbol(const char* name, int size, const QColor& color, const QWidget* widget) {
  return QIcon(tintedSymbol(name, size, color, widget->devicePixelRatioF()));
}

// The check box drawn at 0.8 of its size, about its centre.
class SmallCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  static constexpr qreal kScale = 0.8;
  // A 16 pixel indicator gives 12.8, rounded to 13, plus 1 makes 14. The extra pixel leaves room
  // for the smoothed edges of a box that no longer falls on whole pixels.
  QSize sizeHint() const override { return (QSizeF(indicator()) * kScale).toSize() + QSize(1, 1); }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), indicator());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The calls act on the drawing in reverse: the box is centred on the origin, scaled, then
    // moved to the widget's centre. With a 16 pixel indicator in a 14 pixel widget, the left edge
    // goes from 0 to -8, -6.4 and finally 0.6, and the right edge ends at 13.4.
    painter.translate(QRectF(rect()).center());
    painter.scale(kScale, kScale);
    painter.translate(-QRectF(option.rect).center());
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
  }
  // The whole widget takes clicks, because the inherited test uses the style's click area, which
  // is laid out for the box at full size.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  // Asks the current style for the unscaled size, so the hint and the drawing start from the same
  // numbers.
  QSize indicator() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return {style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
            style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this)};
  }
};

QLabel* lineLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(sized(label->font(), 12, QFont::Medium));
  label->setForegroundRole(QPalette::PlaceholderText);
  // At least 60 wide; the grid keeps both fields aligned when a translation is longer.
  label->setMinimumWidth(60);
  label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  return label;
}

QToolButton* plainButton(const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  // The style sheet removes the frame and padding, so the button takes little more room than its
  // icon.
  button->setStyleSheet("QToolButton { border: none; background: transparent; padding: 0; }");
  return button;
}

}  // namespace

// args_ has to be initialised before model_, since the model's arguments are read from args_ once
// the parameter has been moved from. The callbacks given to the model capture this row, and
// refresh() uses widgets created in the body, so the model must not call it before the constructor
// has built them.
QuickLinkRow::QuickLinkRow(EditorItemViews::QuickLinkRowArgs args, QWidget* parent)
    : BoundView(parent),
      args_(std::move(args)),
      model_({args_.quickLink,
              args_.profileApps,
              args_.launcher,
              args_.analytics,
              args_.main,
              [this] { window()->showMinimized(); },
              [this] { QtApplicationWindows::bringToFront(*window()); },
              [](const std::string& text) {
                QClipboard* clipboard = QGuiApplication::clipboard();
                clipboard->clear(QClipboard::Clipboard);
                clipboard->setText(qtext(text), QClipboard::Clipboard);
              },
              [this] { refresh(); },
              {}}) {
  setObjectName("quickLinkRow");
  // Makes Qt repaint the row when the pointer enters or leaves, so the card background can follow
  // the hover state.
  setAttribute(Qt::WA_Hover, true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 6, 10, 6);
  column->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  enabled_ = new SmallCheckBox(this);
  enabled_->setObjectName("quickLinkEnabled");
  enabled_->setAccessibleName(tr("Enabled"));
  // Uses clicked rather than toggled: refresh() calls setChecked(), which emits toggled, and would
  // otherwise send the drawn state back to the model.
  connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { model_.setLinkEnabled(on); });
  top->addWidget(enabled_);

  bolt_ = plainButton("boltButton", this);
  bolt_->setCheckable(true);
  bolt_->setFixedWidth(16);
  bolt_->setAccessibleName(tr(QuickLinkRowModel::kBoltAccessibleName));
  // A click flips the checkable button by itself; the refresh then sets its state, icon and
  // tooltip from the link, which has the final say.
  connect(bolt_, &QToolButton::clicked, this, [this] {
    model_.toggleAutoOpen();
    refresh();
  });
  top->addWidget(bolt_);

  icon_ = new QLabel(this);
  icon_->setObjectName("linkIcon");
  icon_->setFixedSize(18, 18);
  icon_->setAlignment(Qt::AlignCenter);
  top->addWidget(icon_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  nameView_ = new QWidget(this);
  nameView_->setObjectName("nameView");
  nameView_->setToolTip(tr("Click to edit name"));
  nameView_->setCursor(Qt::PointingHandCursor);
  // A plain QWidget has no click signal, so eventFilter() watches for the mouse release that
  // starts editing.
  nameView_->installEventFilter(this);
  auto* nameLine = new QHBoxLayout(nameView_);
  nameLine->setContentsMargins(0, 0, 0, 0);
  nameLine->setSpacing(4);
  name_ = new QLabel(nameView_);
  name_->setObjectName("quickLinkName");
  // Names are typed by the user, so a name containing markup is shown as typed and not rendered as
  // rich text.
  name_->setTextFormat(Qt::PlainText);
  name_->setFont(sized(name_->font(), 14, QFont::Medium));
  nameLine->addWidget(name_);
  pencil_ = new QLabel(nameView_);
  pencil_->setObjectName("pencil");
  pencil_->setPixmap(tintedSymbol("pencil", 10, secondary(this), devicePixelRatioF()));
  pencilOpacity_ = new QGraphicsOpacityEffect(pencil_);
  pencilOpacity_->setOpacity(0.6);
  pencil_->setGraphicsEffect(pencilOpacity_);
  pencil_->hide();
  nameLine->addWidget(pencil_);
  nameLine->addStretch(1);
  texts->addWidget(nameView_);

  nameField_ = new QLineEdit(this);
  nameField_->setObjectName("nameField");
  nameField_->setPlaceholderText(tr("Link Name"));
  nameField_->setFrame(false);
  nameField_->setFont(sized(nameField_->font(), 14, QFont::Medium));
  // HexArgb keeps the alpha in the colour text. The default form of name() leaves it out, and the
  // pale background would become solid accent colour.
  nameField_->setStyleSheet(QString("QLineEdit { background: %1; border-radius: 4px; padding: 2px 4px; }")
                                .arg(accent(this, 0.1).name(QColor::HexArgb)));
  nameField_->installEventFilter(this);
  nameField_->hide();
  // Each keystroke is passed to the model at once, so ending the edit has no text left to hand
  // over.
  connect(nameField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.setName(text.toStdString()); });
  connect(nameField_, &QLineEdit::returnPressed, this, [this] { endEditingName(); });
  texts->addWidget(nameField_);

  badge_ = new QWidget(this);
  badge_->setObjectName("presetBadge");
  badge_->setAttribute(Qt::WA_StyledBackground, true);
  // The selector names the badge, so the background and rounded corners do not spread to the two
  // labels inside it.
  badge_->setStyleSheet(
      QString("#presetBadge { background: %1; border-radius: 4px; }").arg(accent(this, 0.1).name(QColor::HexArgb)));
  auto* badgeLine = new QHBoxLayout(badge_);
  badgeLine->setContentsMargins(6, 2, 6, 2);
  badgeLine->setSpacing(4);
  auto* badgeSymbol = new QLabel(badge_);
  badgeSymbol->setPixmap(tintedSymbol("link", 9, accent(this), devicePixelRatioF()));
  badgeLine->addWidget(badgeSymbol);
  badgeText_ = new QLabel(badge_);
  badgeText_->setObjectName("presetBadgeLabel");
  badgeText_->setTextFormat(Qt::PlainText);
  badgeText_->setFont(sized(badgeText_->font(), 11));
  QPalette badgePalette = badgeText_->palette();
  badgePalette.setColor(QPalette::WindowText, accent(this));
  badgeText_->setPalette(badgePalette);
  badgeLine->addWidget(badgeText_);
  badge_->hide();
  texts->addWidget(badge_, 0, Qt::AlignLeading);
  top->addLayout(texts);
  top->addStretch(1);

  // The question is completed in refresh(), which puts the link's current name into the message.
  // Deleting is left to the owner of the row through onDelete, which may be unset.
  trash_ = new ConfirmingDeleteButton(
      tr("Delete Deeplink?"), QString(),
      [this] {
        if (args_.onDelete) args_.onDelete();
      },
      this);
  trash_->setObjectName("deleteButton");
  trash_->setFlat(true);
  trash_->setIcon(symbol("trash", 14, Qt::red, this));
  trash_->setToolTip(tr("Delete"));
  top->addWidget(trash_);
  column->addLayout(top);

  auto* lower = new QGridLayout;
  lower->setContentsMargins(24, 0, 0, 0);
  lower->setVerticalSpacing(8);
  lower->setColumnStretch(1, 1);
  lower->addWidget(lineLabel(tr("URL:"), this), 0, 0);
  url_ = new QLineEdit(this);
  url_->setObjectName("urlField");
  url_->setPlaceholderText(tr("scheme://path?params"));
  url_->setFont(sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 12));
  // Unlike a name edit, a URL edit refreshes the row directly, because the icon, badge and
  // validation mark are asked from the model again. The field itself is not rewritten as long as
  // its text equals the stored URL.
  connect(url_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.setURL(text.toStdString());
    refresh();
  });
  lower->addWidget(url_, 0, 1);
  mark_ = plainButton("validationButton", this);
  mark_->setToolTip(tr("Test deeplink"));
  connect(mark_, &QToolButton::clicked, this, [this] { model_.testLink(); });
  lower->addWidget(mark_, 0, 2);

  lower->addWidget(lineLabel(tr("Shortcut:"), this), 1, 0);
  shortcut_ = new QLineEdit(this);
  shortcut_->setObjectName("shortcutField");
  shortcut_->setPlaceholderText(tr("%1 (optional)").arg(QString::fromStdString(shortcutDisplayText("\u2318K"))));
  shortcut_->setFont(sized(shortcut_->font(), 12));
  connect(shortcut_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.setShortcutText(text.toStdString()); });
  // Spans two columns, so the field reaches as far right as the URL field and its test button
  // together.
  lower->addWidget(shortcut_, 1, 1, 1, 2);
  column->addLayout(lower);

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = makeContextMenu();
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing. A new
    // one is made per request.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(at));
  });

  refresh();
}

QuickLinkRow::~QuickLinkRow() = default;

// The pin and auto-open labels are read while the menu is built, so a menu kept for later would
// show outdated wording. The row is the parent and deletes a menu that is still there when the row
// goes.
QMenu* QuickLinkRow::makeContextMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("quickLinkMenu");
  menu->addAction(tr("Open"), this, [this] { model_.openLink(); });
  menu->addAction(tr("Copy URL"), this, [this] { model_.copyURL(); });
  menu->addAction(tr("Edit Name"), this, [this] { beginEditingName(); });
  menu->addSeparator();
  menu->addAction(tr(model_.pinMenuLabel()), this, [this] {
    model_.togglePinned();
    refresh();
  });
  menu->addAction(tr(model_.autoOpenMenuLabel()), this, [this] {
    model_.toggleAutoOpen();
    refresh();
  });
  // Goes through the trash button instead of calling onDelete, so both ways of deleting follow the
  // same path.
  menu->addAction(tr("Delete"), this, [this] { trash_->click(); });
  return menu;
}

void QuickLinkRow::refresh() {
  const QuickLink link = model_.link();
  // The model hears of a possible change before its derived values, such as the validation result
  // and shortcut text, are read below.
  model_.linkMayHaveChanged();

  enabled_->setChecked(link.isEnabled);
  const bool runs = link.autoOpenOnProfileSwitch;
  bolt_->setChecked(runs);
  bolt_->setIcon(symbol(model_.boltSymbol(), 12, runs ? accent(this) : secondary(this), this));
  bolt_->setToolTip(tr(model_.boltTooltip()));
  bolt_->setAccessibleDescription(tr(model_.boltAccessibleValue()));
  refreshIcon();

  const QString name = qtext(link.name);
  setTextIfChanged(name_, name);
  // Only a write from elsewhere differs: typing keeps the cursor where it is.
  if (nameField_->text() != name) nameField_->setText(name);
  // Exactly one of the two is meant to show at a time, depending on whether the name is being
  // edited.
  nameView_->setVisible(!model_.isEditingName());
  nameField_->setVisible(model_.isEditingName());

  const auto badge = model_.presetBadgeLabel();
  // Without a badge the old text is left in place, as the badge is hidden anyway.
  if (badge) setTextIfChanged(badgeText_, qtext(*badge));
  badge_->setVisible(badge.has_value());

  trash_->setMessage(tr("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(name));

  // The same guard as for the name: setText() moves the cursor to the end, which would disturb
  // typing in the middle of a URL.
  if (url_->text() != qtext(link.url)) url_->setText(qtext(link.url));
  const auto result = model_.validationResult();
  // Anything neither valid nor invalid counts as untested and gets the secondary colour. The
  // description below makes the same three-way choice, so the result is not told by colour alone.
  const QColor markColor = result == QuickLinkRowModel::ValidationResult::valid     ? QColor(Qt::darkGreen)
                           : result == QuickLinkRowModel::ValidationResult::invalid ? QColor(Qt::red)
                                                                                    : secondary(this);
  mark_->setIcon(symbol(model_.validationSymbol(), 12, markColor, this));
  mark_->setAccessibleDescription(result == QuickLinkRowModel::ValidationResult::valid     ? tr("Opened")
                                  : result == QuickLinkRowModel::ValidationResult::invalid ? tr("Failed")
                                                                                           : tr("Not tested"));

  const QString shortcut = qtext(model_.shortcutText());
  if (shortcut_->text() != shortcut) shortcut_->setText(shortcut);
  update();
}

void QuickLinkRow::refreshIcon() {
  const auto appPath = model_.linkIconAppPath();
  const std::string symbolName = model_.iconSymbol();
  // The prefix keeps an application path and a symbol name apart even if their texts match. An
  // unchanged key ends the work here, so typing in the URL field does not load the same icon on
  // each keystroke.
  const std::string key = appPath ? "app:" + *appPath : "symbol:" + symbolName;
  if (key == shownIconKey_) return;
  shownIconKey_ = key;
  // An application path may yield no icon; the row then falls back to the symbol.
  const auto appIcon = appPath ? appIconAtPath(*appPath) : std::nullopt;
  if (appIcon) {
    icon_->setPixmap(AppIconProvider::icon(*appIcon).pixmap(QSize(18, 18), devicePixelRatioF()));
  } else {
    icon_->setPixmap(tintedSymbol(symbolName, 14, accent(this), devicePixelRatioF()));
  }
  icon_->setProperty("appIcon", appIcon.has_value());
}

void QuickLinkRow::setHovered(bool hovered) {
  model_.setHovered(hovered);
  const bool shows = model_.showsPencil();
  // The model decides whether the pencil shows; if the answer is the same as before, a running
  // fade is left to finish instead of starting over.
  if (shows == pencilShown_) return;
  pencilShown_ = shows;
  // Stopping a fade before its end does not emit finished, so an interrupted fade-out cannot hide
  // the pencil after it has been asked to show again.
  if (pencilFade_) pencilFade_->stop();
  auto* fade = new QPropertyAnimation(pencilOpacity_, "opacity", this);
  fade->setDuration(200);
  fade->setEasingCurve(QEasingCurve::InOutQuad);
  // Starts from the opacity on screen, so turning back halfway, say at 0.3, runs from 0.3 to 0.6
  // without a jump. A hidden pencil starts from 0, whatever opacity the effect still holds.
  fade->setStartValue(pencil_->isVisible() ? pencilOpacity_->opacity() : 0.0);
  fade->setEndValue(shows ? 0.6 : 0.0);
  if (shows) pencil_->show();
  // Hidden only once the fade-out has ended, because hiding it earlier would cut the animation
  // short.
  connect(fade, &QPropertyAnimation::finished, pencil_, [this, shows] {
    if (!shows) pencil_->hide();
  });
  pencilFade_ = fade;
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuickLinkRow::beginEditingName() {
  model_.beginEditingName();
  // The pointer has not moved, but the answer to whether the pencil shows may have changed with
  // the editing state, so the hover state is passed in again to have it re-evaluated.
  setHovered(model_.isHovered());
  refresh();
}

// Reached by both Return and Escape. What was typed is already in the model by then, as each edit
// was passed on when it happened.
void QuickLinkRow::endEditingName() {
  model_.endEditingName();
  setHovered(model_.isHovered());
  refresh();
}

void QuickLinkRow::paintEvent(QPaintEvent*) { card_.paint(*this); }

void QuickLinkRow::enterEvent(QEnterEvent* event) {
  setHovered(true);
  BoundView::enterEvent(event);
}

void QuickLinkRow::leaveEvent(QEvent* event) {
  setHovered(false);
  BoundView::leaveEvent(event);
}

bool QuickLinkRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == nameView_ && event->type() == QEvent::MouseButtonRelease) {
    beginEditingName();
    // Returning true consumes the event, so the release does not travel on to the row.
    return true;
  }
  // Escape is taken before the field sees it and goes no further, so it ends the name edit without
  // also reaching a surrounding dialog that would close on it.
  if (watched == nameField_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    endEditingName();
    return true;
  }
  return BoundView::eventFilter(watched, event);
}

}  // namespace lw

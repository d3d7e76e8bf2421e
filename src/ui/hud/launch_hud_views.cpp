/*
 * Lays out, paints and animates the launch card and the dimming windows behind it. The container
 * turns a state into a view model and measures it; the host holds the container off screen and
 * renders it through its own opacity and transform. The animation controller drives those two
 * values with animations kept in named slots, one running animation per owner and key, so starting
 * a new one replaces the old. Height, painting and hit testing share the same layout helpers, and
 * a change to spacing in one of them has to be matched in the others.
 */
#include "ui/hud/launch_hud_views.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>
#include <cmath>

namespace lw {

namespace {

constexpr double kHPad = 22, kVPad = 18, kRowSpacing = 14, kBadge = 32;

QString qs(const std::string& s) { return QString::fromStdString(s); }
// All texts share the "LaunchHUD" context. Strings that come from the model at run time are looked
// up by their English wording, so the translations must carry exactly the same text.
QString tr(const char* text) { return QCoreApplication::translate("LaunchHUD", text); }

QFont hudFont(double points, QFont::Weight weight) {
  QFont f;
  f.setPointSizeF(points);
  f.setWeight(weight);
  return f;
}

QColor badgeColor(HUDBadge badge) {
  switch (badge) {
    case HUDBadge::checkmark:
      return QColor(52, 199, 89);
    case HUDBadge::information:
      return QColor(0, 122, 255);
    case HUDBadge::warning:
      return QColor(255, 149, 0);
    case HUDBadge::error:
      return QColor(255, 59, 48);
    case HUDBadge::question:
    // These two share the blue below. The switch has no default, so a compiler that checks enum
    // switches can point out a new badge.
    case HUDBadge::loadingRing:
      break;
  }
  return QColor(10, 132, 255);
}

// Lines of `text` wrapped at `width`, at most `maxLines`, the last one cut at the tail.
QStringList wrapped(const QString& text, const QFont& f, double width, int maxLines) {
  QStringList lines;
  QFontMetricsF fm(f);
  if (maxLines <= 1) {
    // A limit of 0 or less is treated like 1, so there is always one line, even for an empty text.
    lines << fm.elidedText(text, Qt::ElideRight, width);
    return lines;
  }
  QTextLayout layout(text, f);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // The last permitted line takes all the remaining text, not just what was laid out for it, so
    // that eliding sees the overflow and adds the ellipsis. With a limit of 2, the first line is
    // kept as wrapped and the second holds everything after it, cut to the width.
    if (lines.size() == maxLines - 1) {
      lines << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// Built from a template with a placeholder instead of the model's title, because a translation can
// only be found for a text that does not contain the name.
QString questionText(const LaunchHUDViewModel& m) { return tr("Cancel opening %1?").arg(qs(m.questionName)); }

// Every line of `text` at `width`, breaking inside a word only when the word alone is wider.
QStringList wrappedWhole(const QString& text, const QFont& f, double width) {
  QStringList lines;
  QTextLayout layout(text, f);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

QFont keyCapFont() { return hudFont(12, QFont::DemiBold); }
QFont keyTextFont() { return hudFont(11, QFont::Normal); }
constexpr double kPieceSpacing = 6, kKeyRowSpacing = 4;

// A key cap gets 7 points on each side of its text and is at least 22 wide, so that single letters
// look like keys. The layout and the row-fitting test both measure through here.
double pieceWidth(const QString& text, bool isKeyCap) {
  if (isKeyCap) return std::max(22.0, QFontMetricsF(keyCapFont()).horizontalAdvance(text) + 14);
  return QFontMetricsF(keyTextFont()).horizontalAdvance(text);
}

constexpr int kTitleMaxLines = 2;

}  // namespace

// Hands the animation to `owner`, which then holds it as a child until it stops and deletes
// itself. The key is stored as the object name, so the same key on two owners makes two
// independent slots. Callers must not keep the pointer after the animation has stopped.
void runInSlot(QObject* owner, const QString& key, QVariantAnimation* animation) {
  removeFromSlot(owner, key);
  animation->setParent(owner);
  animation->setObjectName(key);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void removeFromSlot(QObject* owner, const QString& key) {
  for (auto* old : owner->findChildren<QVariantAnimation*>(key, Qt::FindDirectChildrenOnly)) {
    // Deletion after a stop is deferred to the event loop, so the object stays a child for a
    // while. Clearing its name first takes it out of the slot at once, and later searches for the
    // key no longer find it.
    old->setObjectName({});
    old->stop();  // deletes it
  }
}

int animationsInSlot(const QObject* owner, const QString& key) {
  int n = 0;
  // An animation that ended by itself keeps its name until it is deleted, so the state is checked
  // instead of just counting children.
  for (auto* a : owner->findChildren<QVariantAnimation*>(key, Qt::FindDirectChildrenOnly))
    n += a->state() != QAbstractAnimation::Stopped;
  return n;
}

// MARK: ring

HUDLoadingRingView::HUDLoadingRingView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void HUDLoadingRingView::startSpinning() {
  // A repeated call keeps the running turn; a restart would make the ring jump back to 0 at each
  // new loading state.
  if (animationsInSlot(this, "hud.ring.spin") > 0) return;
  auto* spin = new QVariantAnimation;
  spin->setStartValue(0.0);
  spin->setEndValue(360.0);
  spin->setDuration(static_cast<int>(hud::kRingTurnSeconds * 1000));
  // Loops without end, one turn every 1100 ms.
  spin->setLoopCount(-1);
  QObject::connect(spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    angle_ = v.toDouble();
    // The card's content is never on screen itself: the window that renders it must repaint.
    window()->update();
  });
  runInSlot(this, "hud.ring.spin", spin);
}

void HUDLoadingRingView::resizeEvent(QResizeEvent*) {
  // An empty ring has nothing to draw, so the spin waits for a real size.
  if (width() > 0 && height() > 0) startSpinning();
}

void HUDLoadingRingView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  auto arc = hud::ringArc(0, 0, width(), height(), hud::kRingLineWidth, hud::kRingFraction);
  if (!arc) return;
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::PlaceholderText), hud::kRingLineWidth);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // drawArc takes the box around the full circle and angles in sixteenths of a degree. For a 22 by
  // 22 ring with a 2.5 line the radius is 9.75, and a fraction of 0.72 spans 259.2 degrees, passed
  // as 4147.
  QRectF box(arc->centerX - arc->radius, arc->centerY - arc->radius, 2 * arc->radius, 2 * arc->radius);
  // Qt angles run counter-clockwise; subtracting the spin turns the arc clockwise.
  p.drawArc(box, static_cast<int>(-angle_ * 16), static_cast<int>(arc->spanDegrees * 16));
}

// MARK: card

LaunchHUDContainer::LaunchHUDContainer(QWidget* parent) : QWidget(parent), ring_(new HUDLoadingRingView(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Stays hidden until setState() finds a card with the loading badge.
  ring_->hide();
}

// Replaces the model, starts the effects that belong to the change, then resizes the widget to
// fit. Returns the unrounded height, shadow margins included, while the widget itself is rounded
// up to whole pixels so that nothing is cut off.
double LaunchHUDContainer::setState(const HUDState& state, bool confirmingCancel) {
  // Read before emplace() destroys the previous model. The growth plays only on the step into the
  // question, not when the state changes while the question is already open.
  const bool wasConfirming = model_ && model_->confirmingCancel;
  model_.emplace(state, confirmingCancel);
  if (confirmingCancel && !wasConfirming) {
    showCheckmark_ = false;  // leaving the question later makes a new card
    entranceScale_ = 0.95;
    auto* grow = new QVariantAnimation;
    grow->setStartValue(0.95);
    grow->setEndValue(1.0);
    grow->setDuration(180);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      entranceScale_ = v.toDouble();
      update();
    });
    runInSlot(this, "hud.question.scale", grow);
  }
  // The flag lets the pop play once; a second success state leaves the checkmark as it is.
  if (model_->badge == HUDBadge::checkmark && !showCheckmark_) {
    showCheckmark_ = true;
    auto* pop = new QVariantAnimation;
    pop->setStartValue(0.4);
    pop->setEndValue(1.0);
    pop->setDuration(350);
    pop->setEasingCurve(QEasingCurve::OutBack);
    QObject::connect(pop, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      checkmarkScale_ = v.toDouble();
      update();
    });
    // Set before the animation starts, so a repaint ahead of its first value does not flash the
    // checkmark at its previous scale.
    checkmarkScale_ = 0.4;
    runInSlot(this, "hud.checkmark.scale", pop);
  }
  const double h = fittingHeight();
  // 380 plus 36 on either side makes the widget 452 wide; the margin is where the shadow is drawn.
  resize(static_cast<int>(hud::kCardWidth + 2 * hud::kShadowPadding), static_cast<int>(std::ceil(h)));
  const bool spinning = model_->badge == HUDBadge::loadingRing;
  // Centres the 22-point ring in the 32-point badge box: 5 in from the left, and 5 plus the 1 by
  // which paintCard() lowers the badge from the top.
  ring_->setGeometry(static_cast<int>(hud::kShadowPadding + kHPad + 5),
                     static_cast<int>(hud::kShadowPadding + kVPad + 6), 22, 22);
  ring_->setVisible(spinning);
  // A hidden parent holds back the ring's resize event, so it is started here.
  if (spinning) ring_->startSpinning();
  update();
  return h;
}

// Adds up the same steps that paintCard() takes down the text column, so both must change
// together. It reads no current height, which lets setState() call it before resizing.
double LaunchHUDContainer::fittingHeight() const {
  if (!model_) return 0;
  // The question's bottom is already in widget coordinates with the top margins included, so only
  // the lower padding and shadow are added. The maximum keeps room for the badge when the text is
  // shorter.
  if (auto question = questionLayout())
    return std::max(question->bottom, hud::kShadowPadding + kVPad + kBadge + 1) + kVPad + hud::kShadowPadding;
  // 380 - 44 - 32 - 14 leaves 290 points for the subtitle. The title can have less, as it shares
  // its rows with the Cancel button.
  const double textWidth = hud::kCardWidth - 2 * kHPad - kBadge - kRowSpacing;
  const QFontMetricsF title(hudFont(14, QFont::DemiBold)), sub(hudFont(12, QFont::Normal)),
      hint(hudFont(11, QFont::Normal));
  double column = title.height() + title.lineSpacing() * static_cast<double>(titleLines().size() - 1);
  const auto lines = wrapped(qs(model_->subtitle), hudFont(12, QFont::Normal), textWidth, model_->subtitleMaxLines);
  column += 3 + sub.lineSpacing() * lines.size();
  if (model_->hint) column += 3 + 2 + hint.height();
  // The badge sets the minimum: with a column shorter than 33 points the height is 72 + 36 + 33 =
  // 141.
  return 2 * hud::kShadowPadding + 2 * kVPad + std::max(column, kBadge + 1);
}

double LaunchHUDContainer::titleWidth() const {
  const double tx = kHPad + kBadge + kRowSpacing;
  const auto cancel = cancelControlRect();
  // The Cancel rect is in widget coordinates while `tx` counts from the card's edge, so the shadow
  // margin is taken off, and 8 more as a gap. Without the button the title gets 358 - 68 = 290
  // points.
  const double right = cancel ? cancel->left() - hud::kShadowPadding - 8 : hud::kCardWidth - kHPad;
  return right - tx;
}

QStringList LaunchHUDContainer::titleLines() const {
  if (!model_) return {};
  return wrapped(qs(model_->title), hudFont(14, QFont::DemiBold), titleWidth(), kTitleMaxLines);
}

QRectF LaunchHUDContainer::cardRect() const {
  return QRectF(hud::kShadowPadding, hud::kShadowPadding, hud::kCardWidth, height() - 2 * hud::kShadowPadding);
}

std::optional<QRectF> LaunchHUDContainer::cancelControlRect() const {
  // Only a loading card that is not asking the question can be cancelled; the other cards have no
  // such control to paint or hit.
  if (!model_ || model_->confirmingCancel || model_->badge != HUDBadge::loadingRing) return std::nullopt;
  const QFontMetricsF fm(hudFont(12, QFont::DemiBold));
  const double w = fm.horizontalAdvance(tr("Cancel")) + 20, h = fm.height() + 8;
  const QRectF card = cardRect();
  // Uses just the card's right and top edges, which do not depend on the widget's height. That is
  // why the title can be measured while the new height is still being worked out.
  return QRectF(card.right() - kHPad - w, card.top() + kVPad, w, h);
}

// Computes the whole question in widget coordinates, moving `y` down from the title through the
// keys to the buttons. It is worked out afresh for the height, each paint and each hit test, so
// the buttons react exactly where the layout puts them.
std::optional<HUDQuestionLayout> LaunchHUDContainer::questionLayout() const {
  if (!model_ || !model_->confirmingCancel) return std::nullopt;
  HUDQuestionLayout layout;
  // The card's left and top do not depend on its height, which this layout decides.
  const double left = hud::kShadowPadding + kHPad + kBadge + kRowSpacing;
  const double right = hud::kShadowPadding + hud::kCardWidth - kHPad;
  const double width = right - left;
  const QFont titleFont = hudFont(14, QFont::DemiBold);
  const QFontMetricsF tfm(titleFont);
  double y = hud::kShadowPadding + kVPad;
  layout.titleOrigin = QPointF(left, y);
  layout.titleLineSpacing = tfm.lineSpacing();
  layout.titleLines = wrappedWhole(questionText(*model_), titleFont, width);
  y += tfm.height() + tfm.lineSpacing() * static_cast<double>(std::max<qsizetype>(layout.titleLines.size() - 1, 0));

  // The keys of both answers on one row when they fit, else a row (or more) for each answer.
  const double rowHeight = QFontMetricsF(keyCapFont()).height() + 6;
  // The gap goes in front of each piece but the first, which is recognised by the width still
  // being 0.
  auto groupWidth = [](const std::vector<HUDKeyHint>& group) {
    double w = 0;
    for (const auto& piece : group)
      w += (w > 0 ? kPieceSpacing : 0) +
           pieceWidth(piece.isKeyCap ? qs(piece.text) : tr(piece.text.c_str()), piece.isKeyCap);
    return w;
  };
  const QString separator = QStringLiteral("\u00B7");
  // The width of all groups on a single row, each separator counted with a gap on both sides, as
  // `place` will set them.
  double together = 0;
  for (const auto& group : model_->keyHintGroups)
    together += (together > 0 ? 2 * kPieceSpacing + pieceWidth(separator, false) : 0) + groupWidth(group);
  const bool oneRow = together <= width;
  y += 6;
  double x = left;
  bool rowUsed = false;
  auto place = [&](const QString& text, bool isKeyCap) {
    const double w = pieceWidth(text, isKeyCap);
    // Wraps only when the row already holds something; a piece wider than the whole row would
    // otherwise leave an empty row above it. `x` ends one gap past the last piece, ready for the
    // next.
    if (rowUsed && x + w > right) {
      x = left;
      y += rowHeight + kKeyRowSpacing;
    }
    layout.keys.push_back({text, isKeyCap, QRectF(x, y, w, rowHeight)});
    x += w + kPieceSpacing;
    rowUsed = true;
  };
  for (std::size_t g = 0; g < model_->keyHintGroups.size(); ++g) {
    // On a shared row the groups are parted by a dot. Otherwise each group begins a fresh row, and
    // clearing `rowUsed` stops its first piece from wrapping a second time.
    if (g > 0 && oneRow) {
      place(separator, false);
    } else if (g > 0) {
      x = left;
      y += rowHeight + kKeyRowSpacing;
      rowUsed = false;
    }
    for (const auto& piece : model_->keyHintGroups[g])
      place(piece.isKeyCap ? qs(piece.text) : tr(piece.text.c_str()), piece.isKeyCap);
  }
  // `y` is still at the top of the last key row here, so its height is added, unless no key was
  // placed.
  if (rowUsed) y += rowHeight;

  // The answers, the one that cancels last, at the right edge.
  y += 10;
  const QFontMetricsF bfm(hudFont(12, QFont::DemiBold));
  const double h = bfm.height() + 10;
  auto buttonWidth = [&](const std::string& title) {
    return std::max(64.0, bfm.horizontalAdvance(tr(title.c_str())) + 28);
  };
  const double yes = buttonWidth(model_->confirmCancelTitle), no = buttonWidth(model_->keepOpeningTitle);
  // Placed from the right edge, x = 394, towards the left. With both at the minimum width of 64,
  // the cancelling answer spans 330 to 394 and the other 258 to 322, with 8 between them.
  layout.confirmCancel = QRectF(right - yes, y, yes, h);
  layout.keepOpening = QRectF(right - yes - 8 - no, y, no, h);
  layout.bottom = y + h;
  return layout;
}

// The Cancel button and the question's answers exclude each other through `confirmingCancel`, so
// the order of the tests does not matter.
std::optional<HudControl> LaunchHUDContainer::controlAt(QPointF at) const {
  if (auto cancel = cancelControlRect(); cancel && cancel->contains(at)) return HudControl::cancel;
  if (auto question = questionLayout()) {
    if (question->confirmCancel.contains(at)) return HudControl::confirmCancel;
    if (question->keepOpening.contains(at)) return HudControl::keepOpening;
  }
  return std::nullopt;
}

void LaunchHUDContainer::paintEvent(QPaintEvent*) {
  if (!model_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = cardRect();
  if (model_->confirmingCancel && entranceScale_ != 1.0) {
    const QPointF c = card.center();
    // Moving the centre to the origin and back makes the card grow from its middle instead of from
    // the top left corner.
    p.translate(c);
    p.scale(entranceScale_, entranceScale_);
    p.translate(-c);
  }
  paintCard(p, card);
}

void LaunchHUDContainer::paintCard(QPainter& p, const QRectF& card) {
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  QPainterPath shape;
  shape.addRoundedRect(card, hud::kCornerRadius, hud::kCornerRadius);
  if (!opaqueChrome_) {  // the shadow only shows where something can be seen through
    // Six faint layers, each 3 points wider than the next, overlap most near the card and so fade
    // outwards. The widest reaches 18 points out and, with the shift of 8, 26 below the card,
    // which stays within the margin of 36.
    for (int i = 6; i >= 1; --i) {
      QPainterPath s;
      s.addRoundedRect(card.translated(0, 8).adjusted(-i * 3, -i * 3, i * 3, i * 3), hud::kCornerRadius + i * 3,
                       hud::kCornerRadius + i * 3);
      p.fillPath(s, QColor(0, 0, 0, 7));
    }
  }
  // No blur behind the card here: a semi-opaque fill stands in for the material.
  QColor fill = dark ? QColor(40, 40, 44) : QColor(246, 246, 248);
  fill.setAlphaF(opaqueChrome_ ? 1.0 : 0.94);
  p.fillPath(shape, fill);
  if (!model_->confirmingCancel) {
    // The gradient ends at half height in full transparency, and its last colour carries on below,
    // so only the upper half gets the sheen.
    QLinearGradient specular(card.topLeft(), QPointF(card.left(), card.center().y()));
    specular.setColorAt(0, QColor(255, 255, 255, 26));
    specular.setColorAt(0.5, QColor(255, 255, 255, 5));
    specular.setColorAt(1, Qt::transparent);
    p.fillPath(shape, specular);
  }
  QLinearGradient border(card.topLeft(), card.bottomLeft());
  border.setColorAt(0, QColor(255, 255, 255, 46));
  border.setColorAt(0.5, QColor(255, 255, 255, 10));
  border.setColorAt(1, QColor(0, 0, 0, 20));
  p.strokePath(shape, QPen(QBrush(border), 0.5));

  const QColor primary = dark ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 220);
  const QColor secondary = dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
  const QColor tertiary = dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 80);
  const double x0 = card.left() + kHPad;
  const double top = card.top() + kVPad;
  paintBadge(p, QRectF(x0, top + 1, kBadge, kBadge));

  // The question has its own title, keys and buttons, so nothing of the normal text column below
  // is painted with it.
  if (auto question = questionLayout()) {
    paintQuestion(p, *question, primary);
    return;
  }
  const double tx = x0 + kBadge + kRowSpacing;
  const double width = card.right() - kHPad - tx;
  const auto cancel = cancelControlRect();
  if (cancel) paintButton(p, *cancel, tr("Cancel"), primary, false);
  const QFont titleFont = hudFont(14, QFont::DemiBold);
  QFontMetricsF tfm(titleFont);
  p.setFont(titleFont);
  p.setPen(primary);
  double y = top;
  const QStringList title = titleLines();
  for (qsizetype i = 0; i < title.size(); ++i) {
    if (i > 0) y += tfm.lineSpacing();
    // The point given to drawText() is the baseline, so the ascent is added to the top of the
    // line.
    p.drawText(QPointF(tx, y + tfm.ascent()), title[i]);
  }
  y += tfm.height();
  const QFont subFont = hudFont(12, QFont::Normal);
  QFontMetricsF sfm(subFont);
  p.setFont(subFont);
  p.setPen(secondary);
  y += 3;
  for (const auto& line : wrapped(qs(model_->subtitle), subFont, width, model_->subtitleMaxLines)) {
    p.drawText(QPointF(tx, y + sfm.ascent()), line);
    y += sfm.lineSpacing();
  }
  if (model_->hint) {
    const QFont hintFont = hudFont(11, QFont::Normal);
    p.setFont(hintFont);
    p.setPen(tertiary);
    y += 3 + 2;
    p.drawText(QPointF(tx, y + QFontMetricsF(hintFont).ascent()), tr(model_->hint->c_str()));
  }
}

// Draws a filled shape in the badge's colour and a white glyph on top. The painter is saved and
// restored around it, because the checkmark changes both the scale and the opacity.
void LaunchHUDContainer::paintBadge(QPainter& p, const QRectF& frame) {
  const HUDBadge badge = model_->badge;
  if (badge == HUDBadge::loadingRing) return;  // the ring view draws itself
  const double size = badge == HUDBadge::checkmark ? 26 : 24;
  QRectF r(0, 0, size, size);
  r.moveCenter(frame.center());
  p.save();
  if (badge == HUDBadge::checkmark) {
    p.translate(r.center());
    p.scale(checkmarkScale_, checkmarkScale_);
    p.translate(-r.center());
    // Fades the checkmark in along with its growth: scale 0.4 is invisible, 0.7 is half and 1.0 is
    // full. The clamp is needed because the easing swings past 1 before it settles. Multiplying
    // keeps an opacity already set on the painter.
    p.setOpacity(p.opacity() * std::clamp((checkmarkScale_ - 0.4) / 0.6, 0.0, 1.0));
  }
  const QColor color = badgeColor(badge);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  QPainterPath shape;
  const QPointF c = r.center();
  const double h = size / 2;
  if (badge == HUDBadge::warning) {
    shape.moveTo(c.x(), r.top() + 1);
    shape.lineTo(r.right(), r.bottom() - 2);
    shape.lineTo(r.left(), r.bottom() - 2);
    shape.closeSubpath();
  } else if (badge == HUDBadge::error) {
    for (int i = 0; i < 8; ++i) {
      // Starting at 22.5 degrees gives the octagon flat sides at the top, bottom, left and right.
      const double a = (22.5 + 45 * i) * M_PI / 180;
      const QPointF pt(c.x() + h * std::cos(a), c.y() + h * std::sin(a));
      i == 0 ? shape.moveTo(pt) : shape.lineTo(pt);
    }
    shape.closeSubpath();
  } else {
    shape.addEllipse(r);
  }
  p.drawPath(shape);
  // The glyph inside, in white.
  QPen pen(Qt::white, 2.2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Glyph coordinates are given on a grid of 24 units, so the same numbers fit both sizes; for the
  // 26-point checkmark a unit is about 1.08.
  const double u = size / 24;
  switch (badge) {
    case HUDBadge::checkmark:
      p.drawPolyline(
          QPolygonF{{c.x() - 5 * u, c.y()}, {c.x() - 1.5 * u, c.y() + 4 * u}, {c.x() + 5.5 * u, c.y() - 4 * u}});
      break;
    case HUDBadge::information:
      p.drawLine(QPointF(c.x(), c.y() - 1 * u), QPointF(c.x(), c.y() + 6 * u));
      // A single point drawn with the wide round pen comes out as a dot.
      p.drawPoint(QPointF(c.x(), c.y() - 5 * u));
      break;
    case HUDBadge::warning:
      p.drawLine(QPointF(c.x(), c.y() - 3 * u), QPointF(c.x(), c.y() + 3 * u));
      p.drawPoint(QPointF(c.x(), c.y() + 7 * u));
      break;
    case HUDBadge::error:
      p.drawLine(QPointF(c.x() - 4 * u, c.y() - 4 * u), QPointF(c.x() + 4 * u, c.y() + 4 * u));
      p.drawLine(QPointF(c.x() + 4 * u, c.y() - 4 * u), QPointF(c.x() - 4 * u, c.y() + 4 * u));
      break;
    case HUDBadge::question: {
      p.setFont(hudFont(14, QFont::Bold));
      p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case HUDBadge::loadingRing:
      break;
  }
  p.restore();
}

void LaunchHUDContainer::paintButton(QPainter& p, const QRectF& r, const QString& title, const QColor& primary,
                                     bool prominent) {
  // The prominent button is solid blue with a white label; the plain one is a 10% tint of the text
  // colour, so it follows light and dark.
  QColor fill = prominent ? badgeColor(HUDBadge::information) : primary, edge = primary;
  if (!prominent) fill.setAlphaF(0.10);
  edge.setAlphaF(0.20);
  p.setPen(QPen(edge, 0.5));
  p.setBrush(fill);
  // The inset is half the pen's width, which keeps the outline inside the rect, and a radius of
  // half the height rounds the ends fully.
  p.drawRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), r.height() / 2, r.height() / 2);
  p.setFont(hudFont(12, QFont::DemiBold));
  p.setPen(prominent ? QColor(Qt::white) : primary);
  p.drawText(r, Qt::AlignCenter, title);
}

void LaunchHUDContainer::paintQuestion(QPainter& p, const HUDQuestionLayout& layout, const QColor& primary) {
  const QFont titleFont = hudFont(14, QFont::DemiBold);
  const QFontMetricsF tfm(titleFont);
  p.setFont(titleFont);
  p.setPen(primary);
  QPointF at = layout.titleOrigin + QPointF(0, tfm.ascent());
  for (const auto& line : layout.titleLines) {
    p.drawText(at, line);
    at.ry() += layout.titleLineSpacing;
  }
  const QFontMetricsF textMetrics(keyTextFont());
  QColor secondary = primary;
  secondary.setAlphaF(0.55);
  for (const auto& piece : layout.keys) {
    if (piece.isKeyCap) {
      QColor fill = primary, edge = primary;
      fill.setAlphaF(0.10);
      edge.setAlphaF(0.14);
      p.setPen(QPen(edge, 0.5));
      p.setBrush(fill);
      p.drawRoundedRect(piece.rect.adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
      p.setFont(keyCapFont());
      p.setPen(primary);
      p.drawText(piece.rect, Qt::AlignCenter, piece.text);
    } else {
      p.setFont(keyTextFont());
      p.setPen(secondary);
      // Plain words have no box to be aligned in, so their baseline is worked out to centre them
      // beside the taller key caps.
      p.drawText(QPointF(piece.rect.left(),
                         piece.rect.top() + (piece.rect.height() - textMetrics.height()) / 2 + textMetrics.ascent()),
                 piece.text);
    }
  }
  paintButton(p, layout.keepOpening, tr(model_->keepOpeningTitle.c_str()), primary, false);
  paintButton(p, layout.confirmCancel, tr(model_->confirmCancelTitle.c_str()), primary, true);
}

// MARK: host

LaunchHUDAnimationHostView::LaunchHUDAnimationHostView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

// Takes ownership of `content` and deletes the previous container, so pointers to that one end
// here. It must be given a non-null container other than the one already installed.
void LaunchHUDAnimationHostView::install(LaunchHUDContainer* content) {
  delete content_;
  content_ = content;
  // The host paints the card itself so that opacity and scale apply to all of it.
  content_->setParent(this);
  content_->setAttribute(Qt::WA_DontShowOnScreen);
  content_->hide();
  content_->setGeometry(rect());
}

void LaunchHUDAnimationHostView::resizeEvent(QResizeEvent*) {
  if (content_) content_->setGeometry(rect());
}

void LaunchHUDAnimationHostView::setCardOpacity(double opacity) {
  opacity_ = opacity;
  update();
}

void LaunchHUDAnimationHostView::setCardTransform(hud::CardTransform transform) {
  transform_ = transform;
  update();
}

// Draws the container and its children, the ring among them, in one pass under a single opacity
// and transform.
void LaunchHUDAnimationHostView::paintEvent(QPaintEvent*) {
  if (!content_ || opacity_ <= 0) return;
  QPainter p(this);
  p.setOpacity(opacity_);
  const QPointF c = QRectF(rect()).center();
  // Upward on screen is negative y here.
  p.translate(c.x(), c.y() - transform_.dy);
  // The scale comes after the move, so the offset stays in unscaled points, and the pivot is the
  // middle of the host.
  p.scale(transform_.scale, transform_.scale);
  p.translate(-c);
  content_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
}

// MARK: dims

DimOverlayWindow::DimOverlayWindow(QScreen* screen, std::function<void()> onCardClick)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      onCardClick_(std::move(onCardClick)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Together with the flag that refuses focus, this leaves the keyboard with the window the user
  // was working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setScreen(screen);
  // The full geometry is used, not the available one, so the dim also covers panels and docks.
  // `screen` must not be null.
  setGeometry(screen->geometry());
  setPurpose(DimPurpose::loading);
}

// The purpose decides both the cursor and whether a press does anything; a new window starts as
// loading.
void DimOverlayWindow::setPurpose(DimPurpose purpose) {
  purpose_ = purpose;
  if (purpose == DimPurpose::loading)
    setCursor(Qt::ForbiddenCursor);
  else
    unsetCursor();
}

void DimOverlayWindow::setDimOpacity(double opacity) {
  opacity_ = opacity;
  update();
}

void DimOverlayWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Opacity is expected between 0 and 1; 0.5 becomes an alpha of 128.
  p.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(std::lround(opacity_ * 255))));
}

void DimOverlayWindow::mousePressEvent(QMouseEvent* e) {
  // Takes every press, so clicks on the dim go no further, but acts on them only after a total
  // failure.
  e->accept();
  if (purpose_ == DimPurpose::totalError && onCardClick_) onCardClick_();
}

// MARK: animator

LaunchHUDAnimationController::LaunchHUDAnimationController(LaunchHUDAnimationHostView& host,
                                                           std::function<bool()> reduceMotion)
    : host_(host), reduceMotion_(std::move(reduceMotion)) {}

// Empties both slots before setting the values, since an animation still running would overwrite
// them at its next step.
void LaunchHUDAnimationController::resetToRest() {
  removeFromSlot(&host_, "hud.opacity");
  removeFromSlot(&host_, "hud.transform");
  host_.setCardOpacity(1);
  host_.setCardTransform({});
}

// Starts the fade and, when both transforms are given, a move of the same length and curve beside
// it. The callbacks are tied to the host's lifetime but use this controller, which must therefore
// live as long as the animations run.
void LaunchHUDAnimationController::run(const hud::CardMotion& m, std::function<void()> completion) {
  const int ms = static_cast<int>(std::lround(m.duration * 1000));
  const QEasingCurve curve(m.easeOut ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
  auto* fade = new QVariantAnimation;
  fade->setStartValue(m.fromOpacity);
  fade->setEndValue(m.toOpacity);
  fade->setDuration(ms);
  fade->setEasingCurve(curve);
  QObject::connect(fade, &QVariantAnimation::valueChanged, &host_,
                   [this](const QVariant& v) { host_.setCardOpacity(v.toDouble()); });
  // The fade's deletion carries the completion. As that is deferred, the callback comes from the
  // event loop, after a replacing animation is already in place.
  if (completion) {
    // Runs once whether the fade ends or is replaced; the caller checks it is still current.
    QObject::connect(fade, &QObject::destroyed, &host_, [completion = std::move(completion)] { completion(); });
  }
  if (m.fromTransform && m.toTransform) {
    auto* move = new QVariantAnimation;
    move->setStartValue(0.0);
    move->setEndValue(1.0);
    move->setDuration(ms);
    move->setEasingCurve(curve);
    QObject::connect(
        move, &QVariantAnimation::valueChanged, &host_,
        [this, from = *m.fromTransform, to = *m.toTransform](const QVariant& v) {
          const double t = v.toDouble();
          host_.setCardTransform({from.scale + (to.scale - from.scale) * t, from.dy + (to.dy - from.dy) * t});
        });
    // The starting values are applied by hand, here and for the opacity below, so that the first
    // paint already shows them.
    host_.setCardTransform(*m.fromTransform);
    runInSlot(&host_, "hud.transform", move);
  } else {
    // A fade without movement still ends an earlier move or beat, and leaves the card at the
    // transform it had reached.
    removeFromSlot(&host_, "hud.transform");
  }
  host_.setCardOpacity(m.fromOpacity);
  runInSlot(&host_, "hud.opacity", fade);
}

void LaunchHUDAnimationController::animateIn() {
  // Clears what an earlier exit or beat left behind, which matters most with reduced motion, where
  // run() sets no transform.
  resetToRest();
  run(hud::entranceMotion(reduceMotion_()), nullptr);
}

// Plays in the transform slot, so it replaces an entrance move still under way and drops its
// offset, while the entrance fade goes on in its own slot.
void LaunchHUDAnimationController::playTerminalBeat() {
  if (!hud::playsTerminalBeat(reduceMotion_())) return;
  auto* beat = new QVariantAnimation;
  beat->setStartValue(0.0);
  beat->setEndValue(1.0);
  beat->setDuration(static_cast<int>(std::lround(hud::Spring::settlingDuration() * 1000)));
  QEasingCurve spring;
  // The curve already contains the spring over its settling time of about 507 ms, so the animation
  // itself just runs from 0 to 1.
  spring.setCustomType(&hud::Spring::easing);
  beat->setEasingCurve(spring);
  QObject::connect(beat, &QVariantAnimation::valueChanged, &host_, [this](const QVariant& v) {
    // A value of 0 gives a scale of 1.02, 0.5 gives 1.01 and 1 gives 1.0. The overshoot, near
    // 1.025, takes the card briefly to about 0.9995.
    host_.setCardTransform({hud::Spring::fromScale + (1 - hud::Spring::fromScale) * v.toDouble(), 0});
  });
  host_.setCardTransform({hud::Spring::fromScale, 0});
  runInSlot(&host_, "hud.transform", beat);
}

void LaunchHUDAnimationController::animateOut(std::function<void()> completion) {
  // The opacity is read before run() replaces the entrance fade, so a card dismissed at 0.6 fades
  // out from 0.6.
  run(hud::exitMotion(reduceMotion_(), host_.cardOpacity()), std::move(completion));
}

void LaunchHUDAnimationController::setDimOpacity(const std::vector<DimOverlayWindow*>& dims, double opacity) {
  for (auto* dim : dims) {
    // Stops a fade on this dim first, or its next step would undo the opacity set here. The
    // pointers must not be null.
    removeFromSlot(dim, "hud.dim.opacity");
    dim->setDimOpacity(opacity);
  }
}

}  // namespace lw

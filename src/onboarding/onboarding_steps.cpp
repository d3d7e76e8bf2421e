/*
 * Builds three pages of the onboarding, each of which plays its entrance on the first show event
 * and remembers that it did. The concepts page also moves a highlight through its rows for as long
 * as it is shown, and the ready page brings in its texts shortly after its checkmark. Both delays
 * go through the Executor and are not cancelled; instead each callback holds a weak pointer to a
 * member of the page and checks it before touching the page.
 */
#include "onboarding/onboarding_steps.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "base/executor.h"
#include "ui/common/onboarding_style.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {
QColor accentColor(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }
const QColor kGreen(52, 199, 89);
}  // namespace

WelcomeStep::WelcomeStep(QWidget* parent) : QWidget(parent) {
  setObjectName("welcomeStep");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  column->addStretch(1);

  group_ = new QWidget(this);
  auto* groupColumn = new QVBoxLayout(group_);
  groupColumn->setContentsMargins(0, 0, 0, 0);
  groupColumn->setSpacing(12);
  auto* icon = new QLabel(group_);
  icon->setObjectName("appIcon");
  icon->setAlignment(Qt::AlignCenter);
  icon->setFixedSize(64, 64);
  showsAppIcon_ = QFile::exists(QString::fromLatin1(kAppIconResource));
  if (showsAppIcon_)
    icon->setPixmap(QIcon(QString::fromLatin1(kAppIconResource)).pixmap(QSize(64, 64), devicePixelRatioF()));
  else
    icon->setPixmap(tintedSymbol("square.stack.3d.up", 32, accentColor(this), devicePixelRatioF()));
  groupColumn->addWidget(icon, 0, Qt::AlignHCenter);
  auto* name = makeLabel(tr("Larchwise"), "appName", 20, QFont::Medium, Tone::label, group_);
  name->setAlignment(Qt::AlignCenter);
  groupColumn->addWidget(name);
  auto* subtitle = makeLabel(tr("Browser workspace manager"), "subtitle", 13, QFont::Normal, Tone::secondary, group_);
  subtitle->setAlignment(Qt::AlignCenter);
  groupColumn->addWidget(subtitle);
  column->addWidget(group_);

  auto* tagline = new LineLimitedLabel(tr("Switch browser contexts without breaking flow."), 2, this);
  tagline->setObjectName("tagline");
  QFont font = tagline->font();
  font.setPointSize(15);
  tagline->setFont(font);
  setTone(tagline, Tone::secondary);
  tagline->setAlignment(Qt::AlignCenter);
  tagline_ = tagline;
  column->addSpacing(8);
  column->addWidget(tagline_);
  column->addStretch(1);
}

// Show events come again whenever the page is hidden and shown, so the flag keeps the entrance to
// the first one.
void WelcomeStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  playEntrance(group_, 220, 0, 0);
  playEntrance(tagline_, 220, 80, 0);
}

// highlight_ starts at its final value, so a row created active is drawn highlighted without an
// animation. icon_ is a view and owns no characters: the text behind entry.icon must outlive the
// row, as the literals in concepts() do.
ConceptRow::ConceptRow(const Concept& entry, bool isActive, QWidget* parent)
    : QWidget(parent),
      icon_(entry.icon),
      active_(isActive),
      highlight_(isActive ? 1.0 : 0.0),
      iconLabel_(new QLabel(this)),
      animation_(new QVariantAnimation(this)) {
  setObjectName("conceptRow");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  iconLabel_->setObjectName("conceptIcon");
  iconLabel_->setFixedWidth(20);
  iconLabel_->setAlignment(Qt::AlignCenter);
  row->addWidget(iconLabel_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(makeLabel(entry.title, "conceptTitle", 13, QFont::Medium, Tone::label, this));
  texts->addWidget(makeLabel(entry.description, "conceptDescription", 11, QFont::Normal, Tone::secondary, this));
  row->addLayout(texts);
  row->addStretch(1);

  animation_->setDuration(180);
  // This curve does not overshoot, so highlight_ stays within 0 and 1 and the colours and alphas
  // computed from it stay in range.
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    highlight_ = value.toDouble();
    drawIcon();
    update();
  });
  drawIcon();
}

// The animation starts from the highlight as it stands, so a change of mind midway does not jump:
// a row switched off at 0.6 fades from 0.6 to 0. Calls that change nothing return early, since
// advance() calls this on every row at each tick.
void ConceptRow::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  animation_->stop();
  animation_->setStartValue(highlight_);
  animation_->setEndValue(active ? 1.0 : 0.0);
  animation_->start();
}

// Blends each channel, alpha included, in a straight line from the secondary tone to the accent.
// With red at 0.4 and 0.8, a highlight of 0.25 gives 0.4 + 0.4 * 0.25 = 0.5.
void ConceptRow::drawIcon() {
  const QColor secondary = toneColor(this, Tone::secondary);
  const QColor accent = accentColor(this);
  QColor colour;
  colour.setRgbF(secondary.redF() + (accent.redF() - secondary.redF()) * highlight_,
                 secondary.greenF() + (accent.greenF() - secondary.greenF()) * highlight_,
                 secondary.blueF() + (accent.blueF() - secondary.blueF()) * highlight_,
                 secondary.alphaF() + (accent.alphaF() - secondary.alphaF()) * highlight_);
  iconLabel_->setPixmap(tintedSymbol(icon_, 16, colour, devicePixelRatioF()));
}

void ConceptRow::paintEvent(QPaintEvent*) {
  if (highlight_ <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = accentColor(this);
  // Fill and outline fade together: at highlight 0.5 their alphas are 0.06 and 0.15.
  fill.setAlphaF(0.12 * highlight_);
  QColor stroke = accentColor(this);
  stroke.setAlphaF(0.3 * highlight_);
  QPainterPath shape;
  // The half pixel inset puts the centre of the one pixel outline inside the widget, so its outer
  // half is not clipped at the edge.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.fillPath(shape, fill);
  painter.setPen(QPen(stroke, 1));
  painter.drawPath(shape);
}

std::array<Concept, 3> ConceptsStep::concepts() {
  return {{{"square.stack.3d.up", tr("Workspaces"), tr("Group browser profiles, apps, and folders")},
           {"slider.horizontal.3", tr("Environments"), tr("Load configs and credentials")},
           {"bolt", tr("Actions"), tr("Launch with shortcuts or deeplinks")}}};
}

// No row is active and no tick is pending until the page is shown. rows_ keeps the order of
// concepts(), which is what activeRow_ indexes.
ConceptsStep::ConceptsStep(Executor& main, QWidget* parent) : QWidget(parent), main_(main) {
  setObjectName("conceptsStep");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  title_ = makeLabel(tr("Three core concepts"), "conceptsTitle", 17, QFont::Medium, Tone::label, this);
  column->addWidget(title_);
  auto* rows = new QVBoxLayout;
  rows->setSpacing(8);
  const auto list = concepts();
  for (std::size_t i = 0; i < list.size(); ++i) {
    rows_[i] = new ConceptRow(list[i], false, this);
    rows->addWidget(rows_[i]);
  }
  column->addLayout(rows);
  column->addStretch(1);
}

// The counter itself goes with the page right after this, so a tick still pending finds its weak
// pointer empty.
ConceptsStep::~ConceptsStep() { ++*generation_; }

void ConceptsStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!appeared_) {
    appeared_ = true;
    playEntrance(title_);
    for (std::size_t i = 0; i < rows_.size(); ++i) playEntrance(rows_[i], 240, static_cast<int>(i) * 80);
  }
  // Raising the counter here too means that a second show event without a hide between them still
  // leaves a single chain of ticks running.
  ++*generation_;
  scheduleTick();
}

// activeRow_ is left alone, so a returning page still has the same row highlighted and moves on
// from there.
void ConceptsStep::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ++*generation_;  // the highlight stops with the step
}

// Each tick arms the next one, but only while the counter has the value it had when the tick was
// set. If a first showing sets 1 and hiding makes it 2, the tick that carries 1 returns without
// advancing or arming another, and the chain ends.
void ConceptsStep::scheduleTick() {
  std::weak_ptr<unsigned> weak = generation_;
  const unsigned generation = *generation_;
  main_.postAfter(Seconds(kHighlightInterval), [this, weak, generation] {
    auto current = weak.lock();
    if (!current || *current != generation) return;
    advance();
    scheduleTick();
  });
}

void ConceptsStep::advance() {
  // none → 0 → 1 → 2 → none → …
  if (!activeRow_)
    activeRow_ = 0;
  else if (*activeRow_ + 1 < static_cast<int>(rows_.size()))
    activeRow_ = *activeRow_ + 1;
  else
    activeRow_.reset();
  // An empty activeRow_ equals no index, so that turn clears all rows. Going from 0 to 1 animates
  // just those two rows. A full round is four ticks, or 6 seconds at the 1.5 second interval.
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setActive(activeRow_ == static_cast<int>(i));
}

ReadyStep::ReadyStep(Executor& main, const QString& workspaceName, QWidget* parent)
    : QWidget(parent), main_(main), checkmarkAnimation_(new QVariantAnimation(this)) {
  setObjectName("readyStep");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  column->addStretch(1);
  auto* group = new QVBoxLayout;
  group->setSpacing(12);
  checkmark_ = new QLabel(this);
  checkmark_->setObjectName("checkmark");
  checkmark_->setFixedSize(32, 32);
  checkmark_->setAlignment(Qt::AlignCenter);
  group->addWidget(checkmark_, 0, Qt::AlignHCenter);
  title_ = makeLabel(tr("Ready to go"), "readyTitle", 17, QFont::Medium, Tone::label, this);
  title_->setAlignment(Qt::AlignCenter);
  group->addWidget(title_);
  column->addLayout(group);
  message_ = new LineLimitedLabel(messageFor(workspaceName), 2, this);
  message_->setObjectName("readyMessage");
  QFont font = message_->font();
  font.setPointSize(13);
  message_->setFont(font);
  setTone(message_, Tone::secondary);
  message_->setAlignment(Qt::AlignCenter);
  column->addWidget(message_);
  column->addStretch(1);

  // Nothing shows until the step comes on screen; the places are kept so nothing moves then.
  for (QWidget* part :
       {static_cast<QWidget*>(checkmark_), static_cast<QWidget*>(title_), static_cast<QWidget*>(message_)}) {
    // Each part needs an effect of its own, because Qt moves an effect that is set on a second
    // widget away from the first.
    auto* transparent = new QGraphicsOpacityEffect(part);
    transparent->setOpacity(0);
    part->setGraphicsEffect(transparent);
  }
  checkmarkAnimation_->setDuration(220);
  checkmarkAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  checkmarkAnimation_->setStartValue(0.8);
  checkmarkAnimation_->setEndValue(1.0);
  connect(checkmarkAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { drawCheckmark(value.toDouble()); });
  // Gives the label its starting picture before the animation has run. The label's size is fixed
  // at 32, so the growing symbol does not shift the layout.
  drawCheckmark(0.8);
}

ReadyStep::~ReadyStep() { *alive_ = false; }

QString ReadyStep::messageFor(const QString& workspaceName) {
  // The name as typed, quotes and all, between typographic quotes.
  QString text = tr("\u201C%1\u201D is ready.\nClick Start to launch it.");
  // Inserted text is not searched again, so a workspace name that contains %1 itself appears as
  // typed.
  return text.replace(QStringLiteral("%1"), workspaceName);
}

void ReadyStep::setWorkspaceName(const QString& name) { message_->setFullText(messageFor(name)); }

QString ReadyStep::message() const { return message_->fullText(); }

void ReadyStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // checkmarkAppeared_ is tested and not appeared_, which turns true only 0.1 seconds later: a
  // hide and show within that gap would otherwise start the entrance twice.
  if (!checkmarkAppeared_) handleAppear();
}

void ReadyStep::handleAppear() {
  checkmarkAppeared_ = true;
  playEntrance(checkmark_, 220, 0, 0);
  checkmarkAnimation_->start();
  std::weak_ptr<bool> alive = alive_;
  main_.postAfter(Seconds(0.1), [this, alive] {
    // The weak pointer expires when the page is destroyed, so a late callback returns before it
    // uses any member.
    if (alive.expired()) return;
    appeared_ = true;
    playEntrance(title_, 220, 100, 0);
    playEntrance(message_, 220, 150, 0);
  });
}

void ReadyStep::drawCheckmark(double scale) {
  // Adding 0.5 rounds to the nearest pixel: 0.8 gives 25.6 and so 26, and 1.0 gives 32. The symbol
  // is requested anew at each size instead of stretching one pixmap.
  const int size = static_cast<int>(32 * scale + 0.5);
  checkmark_->setPixmap(tintedSymbol("checkmark.circle.fill", size, kGreen, devicePixelRatioF()));
}

}  // namespace lw

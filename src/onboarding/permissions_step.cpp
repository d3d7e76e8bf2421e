/*
 * Builds the permissions step: a header, a card with dot, badge, texts and checkmark, and a
 * footer. The fixed texts are laid out once from a WindowControlRow. After that, a permissions
 * notification from the flow makes the step fetch a fresh row and hand it to the card, which
 * updates its dot, checkmark and reason. Data runs one way, from the flow to the widgets.
 */
#include "onboarding/permissions_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "base/string_table.h"
#include "onboarding/onboarding_flow.h"
#include "ui/common/onboarding_style.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {
const QColor kGreen(52, 199, 89);

// The English text is passed as the lookup key and as the default, so rewording a literal here
// also changes the key its translation is found under.
QString localized(const StringTable& strings, const char* english) {
  return QString::fromStdString(strings.text(english, english));
}

// The status dot: green once granted, faint otherwise.
class StatusDot final : public QWidget {
 public:
  explicit StatusDot(QWidget* parent) : QWidget(parent) {
    setObjectName("statusDot");
    setFixedSize(8, 8);
  }
  void setGranted(bool granted) {
    granted_ = granted;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The faint tone is looked up at each paint, so it follows a palette change without another
    // setGranted().
    painter.setBrush(granted_ ? kGreen : toneColor(this, Tone::quaternary));
    painter.drawEllipse(rect());
  }

 private:
  bool granted_ = false;
};
}  // namespace

// Name, badge and description are read from the row once, here; setRow() takes just the grant and
// the reason. A row that later differs in name or isRequired needs a new PermissionRow.
PermissionRow::PermissionRow(const WindowControlRow& row, const StringTable& strings, QWidget* parent)
    : QWidget(parent) {
  setObjectName("permissionRow");
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(12, 10, 12, 10);
  line->setSpacing(12);
  dot_ = new StatusDot(this);
  line->addWidget(dot_, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* first = new QHBoxLayout;
  first->setSpacing(6);
  first->addWidget(makeLabel(QString::fromStdString(row.name), "permissionName", 13, QFont::Medium, Tone::label, this));
  auto* badge = makeLabel(localized(strings, row.isRequired ? "REQUIRED" : "OPTIONAL"), "badge", 9, QFont::DemiBold,
                          Tone::secondary, this);
  const QColor accent = palette().color(QPalette::Highlight);
  // Both badges come out the same size: the outlined one has a 1px border plus 1px 5px padding,
  // which equals the filled one's 2px 6px. HexArgb keeps the tone's alpha, which a plain name()
  // would drop.
  badge->setStyleSheet(row.isRequired ? QStringLiteral("QLabel { color: white; background: %1; border-radius: 7px;"
                                                       " padding: 2px 6px; }")
                                            .arg(accent.name())
                                      : QStringLiteral("QLabel { border: 1px solid %1; border-radius: 7px;"
                                                       " padding: 1px 5px; }")
                                            .arg(toneColor(this, Tone::quaternary).name(QColor::HexArgb)));
  first->addWidget(badge);
  first->addStretch(1);
  texts->addLayout(first);
  texts->addWidget(makeLabel(QString::fromStdString(row.description), "permissionDescription", 11, QFont::Normal,
                             Tone::secondary, this));
  reason_ = makeLabel(QString(), "permissionReason", 11, QFont::Normal, Tone::label, this);
  reason_->setWordWrap(true);
  QPalette warning = reason_->palette();
  warning.setColor(QPalette::WindowText, QColor(255, 149, 0));
  reason_->setPalette(warning);
  texts->addWidget(reason_);
  line->addLayout(texts, 1);

  checkmark_ = new QLabel(this);
  checkmark_->setObjectName("grantedCheckmark");
  checkmark_->setPixmap(tintedSymbol("checkmark.circle.fill", 16, kGreen, devicePixelRatioF()));
  line->addWidget(checkmark_, 0, Qt::AlignVCenter);
  // Comes last because setRow() writes to the dot, the reason and the checkmark, which must all
  // exist by now.
  setRow(row);
}

void PermissionRow::setRow(const WindowControlRow& row) {
  granted_ = row.granted;
  // The header knows the dot just as a QWidget, since StatusDot is local to this file. The cast
  // holds because the constructor stores nothing else in dot_.
  static_cast<StatusDot*>(dot_)->setGranted(row.granted);
  checkmark_->setVisible(row.granted);
  reason_->setText(QString::fromStdString(row.reason));
  // A granted row hides its reason even if the text is not empty, and an empty reason is hidden so
  // that it takes no space in the layout.
  reason_->setVisible(!row.granted && !row.reason.empty());
}

// isVisibleTo() ignores whether the window itself is on screen, so the answer is already right
// before the step is first shown; isVisible() would be false until then.
QString PermissionRow::reason() const { return reason_->isVisibleTo(this) ? reason_->text() : QString(); }

void PermissionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 6, 6);
  painter.fillPath(card, palette().color(QPalette::Base));
}

PermissionsStep::PermissionsStep(OnboardingFlow& flow, const StringTable& strings, QWidget* parent)
    : QWidget(parent), flow_(flow) {
  setObjectName("permissionsStep");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  auto* header = new QVBoxLayout;
  header->setSpacing(8);
  header->addWidget(
      makeLabel(localized(strings, "Permissions"), "permissionsTitle", 17, QFont::Medium, Tone::label, this));
  header->addWidget(makeLabel(localized(strings, "Larchwise needs window control"), "permissionsSubtitle", 13,
                              QFont::Normal, Tone::secondary, this));
  column->addLayout(header);

  row_ = new PermissionRow(flow.windowControlRow(), strings, this);
  column->addWidget(row_);

  column->addSpacing(4);
  column->addWidget(makeLabel(localized(strings, "Status updates automatically"), "permissionsFooter", 11,
                              QFont::Normal, Tone::tertiary, this));
  column->addStretch(1);

  // The notification names the property but carries no value, so the row is read from the flow
  // again. row_ is created above, before a callback can reach it.
  subscription_ = flow.observeDidChange([this](OnboardingFlow::Property property) {
    if (property == OnboardingFlow::Property::permissions) row_->setRow(flow_.windowControlRow());
  });
}

}  // namespace lw

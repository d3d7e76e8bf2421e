/*
 * Builds the two places where the user answers the usage data question and hands each answer to an
 * AnalyticsConsent. The dialog and the page each own one, made from the dependencies passed in, so
 * the page learns of an answer given in the dialog by reading the stored choice again whenever it
 * is shown. The dialog answers through accept or reject, the page through its switch. All wording
 * comes from the shared privacy constants and passes through one translation helper.
 */
#include "ui/settings/privacy_views.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/symbol_icon.h"
#include "ui/settings/privacy_texts.h"
#include "ui/settings/settings_blocks.h"

namespace lw {

namespace {

// Looks the constant up under the "Privacy" context and falls back to the English text when no
// translation is loaded. Translation entries must use that same context and the exact English
// string.
QString text(const char* english) { return QCoreApplication::translate("Privacy", english); }

// Takes the font by value, so the family and other traits of the caller's font carry over and only
// size and weight change.
QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

// Fixed colours, not palette roles: they stay the same when the palette turns light or dark.
const QColor kGreen(52, 199, 89);
const QColor kRed(255, 59, 48);

// A symbol in its colour beside a line of text.
QWidget* symbolLine(std::string_view symbol, const QColor& color, const QString& line, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* icon = new QLabel(row);
  icon->setPixmap(tintedSymbol(symbol, 14, color, parent->devicePixelRatioF()));
  // Top alignment keeps the symbol beside the first line when the text wraps.
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* label = new QLabel(line, row);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout->addWidget(label, 1);
  return row;
}

// Styled to read as a link yet still a push button, so it keeps keyboard focus and the clicked
// signal.
QPushButton* linkButton(const QString& title, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  button->setFlat(true);
  button->setAutoDefault(false);  // Return stays with the default button
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet("QPushButton { border: none; padding: 0; text-align: left; color: palette(link); }");
  return button;
}

}  // namespace

// Only builds the sheet; no answer is recorded until accept or reject runs.
AnalyticsOptInView::AnalyticsOptInView(AnalyticsConsent::Dependencies deps, QWidget* parent)
    : QDialog(parent), consent_(std::move(deps)) {
  setObjectName("analyticsOptIn");
  setWindowTitle(text(privacy::kOptInTitle));
  // With the width fixed, the wrapping labels decide the height, so longer translations make the
  // sheet taller, not wider.
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* symbol = new QLabel(this);
  symbol->setPixmap(tintedSymbol("chart.bar.xaxis", 32, palette().color(QPalette::Highlight), devicePixelRatioF()));
  header->addWidget(symbol, 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(text(privacy::kOptInTitle), this);
  title->setFont(sized(title->font(), 17, QFont::Bold));
  titles->addWidget(title);
  auto* subtitle = new QLabel(text(privacy::kOptInSubtitle), this);
  subtitle->setForegroundRole(QPalette::PlaceholderText);
  titles->addWidget(subtitle);
  header->addLayout(titles, 1);
  column->addLayout(header);

  auto* explanation = new QLabel(text(privacy::kOptInExplanation), this);
  // This text carries bold tags, so it is the one label here set to rich text; the list lines are
  // plain.
  explanation->setTextFormat(Qt::RichText);
  explanation->setWordWrap(true);
  column->addWidget(explanation);

  auto* list = new QVBoxLayout;
  list->setSpacing(6);
  for (const char* line : privacy::kOptInCollected)
    list->addWidget(symbolLine("checkmark.circle.fill", kGreen, text(line), this));
  for (const char* line : privacy::kOptInNotCollected)
    list->addWidget(symbolLine("xmark.circle.fill", kRed, text(line), this));
  column->addLayout(list);

  // Without a policy address the link is left out altogether.
  if (consent_.privacyPolicyURL()) {
    auto* policy = linkButton(text(privacy::kOptInPolicyLink), this);
    policy->setObjectName("privacyPolicyLink");
    connect(policy, &QPushButton::clicked, this, [this] { consent_.openPrivacyPolicy(); });
    column->addWidget(policy, 0, Qt::AlignLeft);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  notNow_ = new QPushButton(text(privacy::kNotNow), this);
  // A push button in a dialog is auto-default unless told otherwise, and focus would then make
  // this one the default. Turning that off leaves the role with Enable.
  notNow_->setAutoDefault(false);
  // The slot is virtual, so the click lands in the override below and the refusal is recorded
  // before the dialog closes.
  connect(notNow_, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(notNow_);
  enable_ = new QPushButton(text(privacy::kEnable), this);
  enable_->setDefault(true);
  connect(enable_, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(enable_);
  column->addLayout(buttons);
}

// The consent is recorded before the base class hides the dialog and emits its signals, so whoever
// listens for the result runs after the answer was given.
void AnalyticsOptInView::accept() {
  consent_.accept();
  QDialog::accept();
}

// Escape and closing the sheet answer as "Not Now" does.
void AnalyticsOptInView::reject() {
  consent_.decline();
  QDialog::reject();
}

// The initial switch state is read from consent_, which works because consent_ is declared before
// isOptedIn_ and members are initialised in declaration order.
PrivacySettingsView::PrivacySettingsView(AnalyticsConsent::Dependencies deps, QWidget* parent)
    : QWidget(parent), consent_(std::move(deps)), isOptedIn_(consent_.storedOptIn()) {
  setObjectName("privacySettings");
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(24);

  auto* analytics = new SettingsGroup(text(privacy::kAnalyticsSection), this);
  // Created without a parent; addRow below gives it to the group. The callback runs on the user's
  // changes only, since the starting value and setOn do not trigger it.
  switch_ =
      new SettingsCheckbox(text(privacy::kShareTitle), text(privacy::kShareSubtitle), isOptedIn_, [this](bool on) {
        isOptedIn_ = on;
        consent_.setOptedIn(on);
      });
  switch_->setObjectName("analyticsSwitch");
  analytics->addRow(switch_);
  auto* nothingSent = settingsSecondaryLabel(text(privacy::kNothingSentUnlessOn), analytics);
  nothingSent->setObjectName("nothingSentLine");
  analytics->rows()->addWidget(nothingSent);
  // On a configured build the pointer stays null, so users of notConfiguredLine must check it.
  if (!consent_.analyticsConfigured()) {
    notConfigured_ = settingsSecondaryLabel(text(privacy::kNotConfigured), analytics);
    notConfigured_->setObjectName("notConfiguredLine");
    analytics->rows()->addWidget(notConfigured_);
  }
  if (consent_.privacyPolicyURL()) {
    auto* footer = linkButton(text(privacy::kPolicyFooter), analytics);
    footer->setObjectName("privacyPolicyLink");
    connect(footer, &QPushButton::clicked, this, [this] { consent_.openPrivacyPolicy(); });
    analytics->rows()->addWidget(footer, 0, Qt::AlignLeft);
  }
  page->addWidget(analytics);

  auto* protection = new SettingsGroup(text(privacy::kDataProtectionSection), this);
  // Generic in the lines because the two arrays differ in length, five entries against four, and
  // so in type. It is called only within this constructor, which is why capturing locals by
  // reference holds.
  auto addList = [&](std::string_view symbol, const QColor& color, const char* heading, const auto& lines) {
    auto* block = new QWidget(protection);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(symbolLine(symbol, color, text(heading), block));
    for (const char* line : lines) {
      auto* label = new QLabel(text(line), block);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      layout->addWidget(label);
    }
    protection->rows()->addWidget(block);
  };
  addList("checkmark.circle.fill", kGreen, privacy::kCollectedHeading, privacy::kCollected);
  addList("xmark.circle.fill", kRed, privacy::kNotCollectedHeading, privacy::kNotCollected);
  auto* address = settingsSecondaryLabel(text(privacy::kNetworkAddressNote), protection);
  address->setObjectName("networkAddressNote");
  protection->rows()->addWidget(address);
  page->addWidget(protection);
  page->addStretch(1);
}

void PrivacySettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The choice may have been made in the sheet or elsewhere since the page was built.
  isOptedIn_ = consent_.storedOptIn();
  // setOn blocks the toggle's signal, so refreshing the display does not send the stored choice
  // back through setOptedIn as if the user had made it.
  switch_->setOn(isOptedIn_);
}

}  // namespace lw

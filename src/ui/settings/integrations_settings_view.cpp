/*
 * Builds the Integrations page as a single card and wires its widgets to the model it owns. The
 * constructor reads the model once to fill the switch and the path text and to decide on the store
 * link; after that, control runs from widget to model through the signal connections. The path
 * block follows the switch. The model also hears, once per view, that the page was shown.
 */
#include "ui/settings/integrations_settings_view.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/middle_elided_label.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

// The pixmap is rendered once, for the pixel ratio the parent reports at that moment, so the
// parent must not be null.
QLabel* symbolLabel(std::string_view name, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(tintedSymbol(name, size, color, parent->devicePixelRatioF()));
  return label;
}

}  // namespace

// The dependencies move into the model before the body runs, because the body asks the model for
// the store link, the switch state and the path.
IntegrationsSettingsView::IntegrationsSettingsView(IntegrationsSettingsModel::Dependencies deps, QWidget* parent)
    : QWidget(parent), model_(std::move(deps)) {
  setObjectName("integrationsSettings");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(24);
  auto* intro = new QLabel(tr(IntegrationsSettingsModel::kIntro), this);
  intro->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(intro);

  auto* card = new QFrame(this);
  card->setObjectName("raycastCard");
  // The id selector keeps the background and corners off the widgets inside the card. Alpha 20 of
  // 255 is about 8 percent, a faint tint over light and dark windows alike.
  card->setStyleSheet("#raycastCard { background: rgba(128, 128, 128, 20); border-radius: 10px; }");
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(16, 16, 16, 16);
  cardLayout->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* icon = symbolLabel("puzzlepiece.fill", 20, palette().color(QPalette::Highlight), card);
  icon->setFixedWidth(24);
  header->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* title = new QLabel(tr(IntegrationsSettingsModel::kTitle), card);
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  texts->addWidget(title);
  auto* description = new QLabel(tr(IntegrationsSettingsModel::kDescription), card);
  description->setWordWrap(true);
  description->setForegroundRole(QPalette::PlaceholderText);
  texts->addWidget(description);
  // Decided once, at construction: with no store address the button is never created.
  if (model_.hasStoreLink()) {
    auto* link = new QPushButton(tr(IntegrationsSettingsModel::kStoreLink), card);
    link->setObjectName("storeLink");
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet("QPushButton { color: palette(link); text-align: left; padding: 0; border: none; }");
    connect(link, &QPushButton::clicked, this, [this] { model_.openStoreLink(); });
    texts->addWidget(link, 0, Qt::AlignLeft);
  }
  // Stretch 1 gives the texts all the spare width, so the description wraps while icon and switch
  // keep their size.
  header->addLayout(texts, 1);
  toggle_ = new QCheckBox(card);
  toggle_->setObjectName("raycastToggle");
  // The box has no text of its own, so a screen reader needs this name.
  toggle_->setAccessibleName(tr(IntegrationsSettingsModel::kTitle));
  toggle_->setChecked(model_.launcherIndexEnabled());
  header->addWidget(toggle_, 0, Qt::AlignVCenter);
  cardLayout->addLayout(header);

  // Divider, path and button share one widget, so a single setVisible call hides them all and the
  // card closes the gap.
  pathBlock_ = new QWidget(card);
  pathBlock_->setObjectName("indexPathBlock");
  auto* pathLayout = new QVBoxLayout(pathBlock_);
  pathLayout->setContentsMargins(0, 0, 0, 0);
  pathLayout->setSpacing(8);
  auto* divider = new QFrame(pathBlock_);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  pathLayout->addWidget(divider);
  auto* pathRow = new QHBoxLayout;
  pathRow->setSpacing(6);
  pathRow->addWidget(symbolLabel("doc.text", 12, palette().color(QPalette::PlaceholderText), pathBlock_));
  auto* path = new MiddleElidedLabel(QString::fromStdString(model_.indexFile().string()), pathBlock_);
  path->setObjectName("indexPath");
  path->setToolTip(path->fullText());
  // An explicit minimum takes the place of the label's own size hint, so a long path cannot force
  // the page wider.
  path->setMinimumWidth(40);
  path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(font().pointSizeF() * 0.85);
  path->setFont(mono);
  path->setForegroundRole(QPalette::PlaceholderText);
  pathRow->addWidget(path, 1);
  pathLayout->addLayout(pathRow);
  auto* show = new QPushButton(tr(IntegrationsSettingsModel::kShowFile), pathBlock_);
  show->setObjectName("showIndexFile");
  connect(show, &QPushButton::clicked, this, [this] { model_.showIndexFile(); });
  pathLayout->addWidget(show, 0, Qt::AlignLeft);
  pathBlock_->setVisible(model_.launcherIndexEnabled());
  cardLayout->addWidget(pathBlock_);
  layout->addWidget(card);
  layout->addStretch();

  // Connected only after setChecked above; otherwise opening the page with the index on would
  // write the index again. The model acts first, so the path appears after the index has been
  // dealt with.
  connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
    model_.setLauncherIndexEnabled(on);
    pathBlock_->setVisible(on);
  });
}

// Qt sends a show event each time the page comes back into view; the flag lets only the first one
// reach the model.
void IntegrationsSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  model_.appeared();
}

}  // namespace lw

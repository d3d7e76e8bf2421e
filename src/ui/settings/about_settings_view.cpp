/*
 * Lays out the About page and the licenses dialog from an AboutSettingsModel. The page reads the
 * model once, in its constructor, so later changes to the values need a new page. Link clicks go
 * out through the openURL callback, while the licenses button opens a fresh LicensesView from the
 * stored model. Qt parents own the widgets; the dialog also deletes itself when closed.
 */
#include "ui/settings/about_settings_view.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/common/symbol_icon.h"
#include "ui/settings/settings_blocks.h"

namespace lw {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Changes a copy of the font. Scaling needs a font sized in points, since pointSizeF() is -1 for
// one sized in pixels. A 13 point font at 1.4 becomes 18.2.
QFont weighted(QFont font, QFont::Weight weight, qreal scale = 1.0) {
  font.setWeight(weight);
  if (scale != 1.0) font.setPointSizeF(font.pointSizeF() * scale);
  return font;
}

QWidget* licenseSection(const LicenseEntry& entry, QWidget* parent) {
  auto* section = new QWidget(parent);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(8);
  auto* header = new QHBoxLayout;
  auto* name = new QLabel(qs(entry.name), section);
  // The ratio turns a 13 point base into 15 and keeps the proportion for other base sizes.
  name->setFont(weighted(name->font(), QFont::DemiBold, 15.0 / 13.0));
  header->addWidget(name);
  header->addStretch();
  auto* badge = new QLabel(qs(entry.license), section);
  badge->setObjectName("licenseBadge");
  badge->setForegroundRole(QPalette::PlaceholderText);
  // The selector keeps the style to the badge itself. An alpha of 26 out of 255 is about 10
  // percent.
  badge->setStyleSheet("#licenseBadge { background: rgba(128, 128, 128, 26); border-radius: 4px; padding: 2px 8px; }");
  header->addWidget(badge);
  layout->addLayout(header);
  layout->addWidget(settingsSecondaryLabel(qs(entry.description), section));
  return section;
}

}  // namespace

// The model is only read during construction, for the note; the dialog keeps no reference to it.
LicensesView::LicensesView(const AboutSettingsModel& model, QWidget* parent) : QDialog(parent) {
  setObjectName("licensesView");
  setWindowTitle(tr("Licenses"));
  setFixedSize(500, 400);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(16);
  auto* title = new QLabel(tr("Open Source Licenses"), this);
  title->setFont(weighted(title->font(), QFont::DemiBold, 1.4));
  layout->addWidget(title);

  auto* scroll = new QScrollArea(this);
  // Lets the list take the width of the viewport instead of keeping its own size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  auto* column = new QVBoxLayout(list);
  column->setSpacing(20);
  for (const auto& entry : AboutSettingsModel::acknowledgements()) column->addWidget(licenseSection(entry, list));
  auto* note = settingsSecondaryLabel(qs(model.licensesNote()), list);
  note->setObjectName("licensesNote");
  note->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(note);
  // Takes the spare height, so the sections stay together at the top.
  column->addStretch();
  scroll->setWidget(list);
  layout->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  // Only the label changes. The button keeps its accept role, so a click still emits accepted and
  // closes the dialog.
  buttons->button(QDialogButtonBox::Ok)->setText(tr("Done"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

// The body must read model_, not the parameter, which has already been moved from.
ComprehensiveAboutSettings::ComprehensiveAboutSettings(AboutSettingsModel model,
                                                       std::function<void(const std::string&)> openURL, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), openURL_(std::move(openURL)) {
  setObjectName("aboutSettings");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);

  auto* application = new QVBoxLayout;
  application->setSpacing(16);
  auto* identity = new QHBoxLayout;
  identity->setSpacing(16);
  const QIcon icon = QApplication::windowIcon();
  // Without an application icon no label is added, so the texts start at the left edge with no
  // gap.
  if (!icon.isNull()) {
    auto* image = new QLabel(this);
    image->setObjectName("appIcon");
    image->setPixmap(icon.pixmap(64, 64));
    image->setFixedSize(64, 64);
    identity->addWidget(image);
  }
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* name = new QLabel(tr(AboutSettingsModel::kName), this);
  name->setFont(weighted(name->font(), QFont::DemiBold, 1.4));
  column->addWidget(name);
  column->addWidget(settingsSecondaryLabel(tr(AboutSettingsModel::kTagline), this));
  auto* versions = new QHBoxLayout;
  versions->setSpacing(8);
  auto* version = settingsSecondaryLabel(qs(model_.versionText()), this);
  version->setObjectName("versionText");
  version->setWordWrap(false);
  versions->addWidget(version);
  auto* build = settingsSecondaryLabel(qs(model_.buildText()), this);
  build->setObjectName("buildText");
  build->setWordWrap(false);
  versions->addWidget(build);
  versions->addStretch();
  column->addLayout(versions);
  identity->addLayout(column);
  identity->addStretch();
  application->addLayout(identity);
  application->addWidget(settingsSecondaryLabel(tr(AboutSettingsModel::kDescription), this));
  layout->addWidget(settingsGroupOf(tr("Application"), application));

  const auto links = model_.links();
  // With no links the whole group is left out, heading included.
  if (!links.empty()) {
    auto* resources = new QVBoxLayout;
    resources->setSpacing(12);
    for (const auto& link : links) resources->addWidget(linkButton(link));
    layout->addWidget(settingsGroupOf(tr("Resources"), resources));
  }

  auto* credits = new QVBoxLayout;
  credits->setSpacing(8);
  credits->addWidget(settingsSecondaryLabel(tr(AboutSettingsModel::kCopyright), this));
  auto* licenses = new QPushButton(tr(AboutSettingsModel::kLicensesButton), this);
  licenses->setObjectName("showLicenses");
  connect(licenses, &QPushButton::clicked, this, &ComprehensiveAboutSettings::showLicenses);
  // The alignment keeps the button at its natural width instead of filling the column.
  credits->addWidget(licenses, 0, Qt::AlignLeft);
  layout->addWidget(settingsGroupOf(tr("Credits"), credits));
  layout->addStretch();
}

// Builds a flat button whose content is a row of labels in a layout, not the button's own text.
// That is why it needs an accessible name, and why its height and mouse handling are set by hand
// below.
QWidget* ComprehensiveAboutSettings::linkButton(const AboutLink& link) {
  auto* button = new QPushButton(this);
  button->setObjectName(qs(link.title));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setAccessibleName(qs(link.title));
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(12);
  auto* icon = new QLabel(button);
  icon->setPixmap(tintedSymbol(link.icon, 16, palette().color(QPalette::Highlight), devicePixelRatioF()));
  icon->setFixedWidth(20);
  icon->setAlignment(Qt::AlignCenter);
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(qs(link.title), button);
  title->setFont(weighted(title->font(), QFont::Medium));
  texts->addWidget(title);
  texts->addWidget(settingsSecondaryLabel(qs(link.subtitle), button));
  row->addLayout(texts);
  row->addStretch();
  auto* arrow = new QLabel(button);
  arrow->setPixmap(tintedSymbol("arrow.up.right", 12, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
  row->addWidget(arrow);
  // Lets clicks and hover on the labels reach the button. This must follow the creation of every
  // label, because findChildren sees only those that exist by now.
  for (auto* label : button->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A push button's size hint counts its own text and icon and ignores a layout inside it, so the
  // row's height is set explicitly.
  button->setMinimumHeight(row->sizeHint().height());
  // The address is copied into the handler because `link` belongs to a list that is gone once the
  // constructor returns.
  connect(button, &QPushButton::clicked, this, [this, url = link.url] {
    if (openURL_) openURL_(url);
  });
  return button;
}

// open() shows the dialog window-modal and returns at once, so it lives on the heap and is deleted
// on closing. Each call builds a new one.
void ComprehensiveAboutSettings::showLicenses() {
  auto* sheet = new LicensesView(model_, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
}

}  // namespace lw

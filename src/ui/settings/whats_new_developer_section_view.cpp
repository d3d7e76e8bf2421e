/*
 * Builds the testing group for the release notes: a box of label and value rows, a button that
 * shows the notes now, and one that resets the seen flag. The rows come from the section object,
 * which also carries out both actions. The constructor creates the value labels empty and keeps
 * them in row order; refresh() then fills them by index, at the end of construction, after a reset
 * and each time the view is shown.
 */
#include "ui/settings/whats_new_developer_section_view.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lw {

WhatsNewDeveloperSectionView::WhatsNewDeveloperSectionView(WhatsNewManager& manager, Settings& defaults,
                                                           QWidget* parent)
    : QWidget(parent), section_(manager, defaults) {
  setObjectName("whatsNewDeveloperSection");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 12);
  layout->setSpacing(8);
  auto* title = new QLabel(tr("What's New Testing"), this);
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  layout->addWidget(title);

  auto* box = new QFrame(this);
  box->setObjectName("whatsNewInfo");
  // The selector names this frame, so the background and rounded corners do not spread to the
  // labels inside it.
  box->setStyleSheet("#whatsNewInfo { background: rgba(128, 128, 128, 26); border-radius: 8px; }");
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(10, 10, 10, 10);
  rows->setSpacing(4);
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (const auto& row : section_.rows()) {
    auto* line = new QHBoxLayout;
    auto* label = new QLabel(QString::fromStdString(row.label), box);
    label->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(label);
    auto* value = new QLabel(box);
    value->setFont(mono);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(value);
    line->addStretch();
    // The position in values_ is the link to the row: refresh() writes rows[i] into values_[i], so
    // a label must be added for each row, in the same order.
    values_.push_back(value);
    rows->addLayout(line);
  }
  layout->addWidget(box);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  auto* showNow = new QPushButton(tr("Show What's New Now"), this);
  showNow->setObjectName("showWhatsNewNow");
  showNow->setDefault(true);
  showNow->setEnabled(section_.canShowNow());
  connect(showNow, &QPushButton::clicked, this, [this] { section_.showNow(); });
  buttons->addWidget(showNow);
  auto* reset = new QPushButton(tr("Reset \"Seen\" Flag"), this);
  reset->setObjectName("resetSeenFlag");
  connect(reset, &QPushButton::clicked, this, [this] {
    section_.resetSeenFlag();
    refresh();
  });
  buttons->addWidget(reset);
  buttons->addStretch();
  layout->addLayout(buttons);
  auto* note = new QLabel(
      tr("Reset the flag, then relaunch to verify the auto-trigger. \"Show Now\" opens the sheet regardless of seen "
         "state."),
      this);
  note->setWordWrap(true);
  note->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(note);
  refresh();
}

// The stored state may have changed while the view was hidden, so the section reads it again
// before the labels are filled.
void WhatsNewDeveloperSectionView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  section_.refreshLastSeen();
  refresh();
}

void WhatsNewDeveloperSectionView::refresh() {
  const auto rows = section_.rows();
  // Both sizes bound the loop, so a row list that has grown or shrunk since construction never
  // indexes past either end.
  for (std::size_t i = 0; i < rows.size() && i < values_.size(); ++i)
    values_[i]->setText(QString::fromStdString(rows[i].value));
}

}  // namespace lw

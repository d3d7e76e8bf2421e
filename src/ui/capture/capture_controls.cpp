/*
 * Builds the controls of the capture interface: a two-way destination switch, a list of saved
 * workspaces, a small notice with an icon, and helpers for button rows and the primary button's
 * look. The switch and the list work the same way: the owner pushes state in through refresh, and
 * user choices come back through selectionChanged. Refreshing does not trigger that callback, so
 * an owner may refresh from inside its own handler without a loop.
 */
#include "ui/capture/capture_controls.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "model/browser_profile.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {
// The position here is also the button id in the group, and refresh and segment rely on
// newWorkspace being 0 and the other mode 1.
constexpr CaptureDestinationMode kModes[] = {CaptureDestinationMode::newWorkspace,
                                             CaptureDestinationMode::replaceExisting};
}

CaptureModeSegmentedControl::CaptureModeSegmentedControl(QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  group_->setExclusive(true);
  for (int i = 0; i < 2; ++i) {
    auto* button = new QPushButton(QString::fromStdString(captureDestinationTitle(kModes[i])), this);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group_->addButton(button, i);
    row->addWidget(button, 1);  // both segments share the width equally
  }
  // An exclusive group starts with nothing checked; checking one here means exactly one segment is
  // selected from the start.
  group_->button(0)->setChecked(true);
  setAccessibleName(tr("Capture Destination"));
  // idClicked answers clicks, not setChecked, so refresh stays silent. A click on the segment
  // already checked is reported again. The callback is tested at click time and can therefore be
  // assigned after construction.
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    if (selectionChanged) selectionChanged(id == 0 ? kModes[0] : kModes[1]);
  });
}

void CaptureModeSegmentedControl::refresh(CaptureDestinationMode selection, bool isEnabled) {
  const int index = selection == CaptureDestinationMode::newWorkspace ? 0 : 1;
  if (!group_->button(index)->isChecked()) group_->button(index)->setChecked(true);
  setEnabled(isEnabled);
  setAccessibleDescription(QString::fromStdString(captureDestinationTitle(selection)));
}

QPushButton* CaptureModeSegmentedControl::segment(CaptureDestinationMode mode) const {
  // The cast holds because the constructor adds only QPushButtons to the group.
  return static_cast<QPushButton*>(group_->button(mode == CaptureDestinationMode::newWorkspace ? 0 : 1));
}

CaptureWorkspacePopUpButton::CaptureWorkspacePopUpButton(QWidget* parent) : QComboBox(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(tr("Workspace to Replace"));
  setToolTip(tr("Choose the saved workspace whose contents will be replaced"));
  // The index is looked up in shown_, which refresh keeps in the same order as the items. Going by
  // position rather than by text keeps two workspaces with the same name apart.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (updating_ || !selectionChanged) return;
    if (index >= 0 && static_cast<std::size_t>(index) < shown_.size())
      selectionChanged(shown_[static_cast<std::size_t>(index)]);
    else
      selectionChanged(std::nullopt);
  });
}

void CaptureWorkspacePopUpButton::refresh(const std::optional<Uuid>& selection,
                                          const std::vector<BrowserProfile>& profiles, bool isEnabled) {
  // Held until shown_ is rebuilt, so a selection arriving while items and ids are out of step is
  // ignored.
  updating_ = true;
  QStringList wanted;
  for (const auto& p : profiles) wanted << QString::fromStdString(p.name);
  QStringList present;
  for (int i = 0; i < count(); ++i) present << itemText(i);
  // The items are replaced only when the names or their order changed, which spares an unchanged
  // list from being cleared; rebuilds_ counts the replacements.
  if (present != wanted) {
    clear();
    addItems(wanted);
    ++rebuilds_;
  }
  int index = -1;
  if (selection)
    for (std::size_t i = 0; i < profiles.size(); ++i)
      if (profiles[i].id == *selection) {
        index = static_cast<int>(i);
        break;
      }
  if (index >= 0) {
    setCurrentIndex(index);
    setAccessibleDescription(wanted[index]);
  } else {
    // A missing or unknown selection shows the first item without reporting it, so the owner's
    // selection remains as it was.
    if (count() > 0) setCurrentIndex(0);
    setAccessibleDescription(tr("No saved workspaces"));
  }
  // An empty list disables the control whatever the caller asked for.
  setEnabled(isEnabled && !profiles.empty());
  // Renewed even when the items were kept: two workspaces both named "Work" that swap places leave
  // the texts equal but the ids reversed.
  shown_.clear();
  for (const auto& p : profiles) shown_.push_back(p.id);
  updating_ = false;
}

NoticeLabel::NoticeLabel(const QString& text, std::string_view symbol, const QColor& tint, QWidget* parent)
    : QWidget(parent), text_(new QLabel(text, this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* icon = new QLabel(this);
  // Drawn for the pixel ratio at construction time, so the symbol is sharp on a high-density
  // screen.
  icon->setPixmap(tintedSymbol(symbol, 12, tint, devicePixelRatioF()));
  icon->setAccessibleName({});
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon, 0, Qt::AlignTop);
  QFont caption = text_->font();
  // Scales the inherited font rather than fixing a size: 10 points become 8.5.
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  text_->setFont(caption);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  row->addWidget(text_, 1);
  setAccessibleName(text);
}

QString NoticeLabel::text() const { return text_->text(); }

// The row has no parent yet; the caller must install it on a widget or add it to another layout,
// which then owns it and adopts the buttons.
QHBoxLayout* makeCaptureButtonGroup(const std::vector<QWidget*>& buttons) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  for (QWidget* b : buttons) row->addWidget(b, 0, Qt::AlignVCenter);
  return row;
}

// Either side may be null. The stretch pushes the trailing group to the far edge, and the fixed
// spacing keeps the groups apart when no width is left over. Added layouts become children of the
// row.
QHBoxLayout* makeCaptureActionFooter(QLayout* leading, QLayout* trailing) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  if (leading) row->addLayout(leading);
  row->addSpacing(12);
  row->addStretch(1);
  if (trailing) row->addLayout(trailing);
  return row;
}

// Colours are written into the style sheet as fixed values, so call this again when canAct or the
// palette changes. It does not enable or disable the button; that remains with the caller.
void applyCapturePrimaryButtonStyle(QPushButton* button, bool canAct) {
  const QColor accent = button->palette().color(QPalette::Highlight);
  const QString text = canAct ? QStringLiteral("white") : button->palette().color(QPalette::ButtonText).name();
  QFont font = button->font();
  font.setWeight(QFont::DemiBold);
  button->setFont(font);
  button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border-radius: 6px; "
                                       "padding: 6px 14px; } QPushButton:disabled { background-color: %3; }")
                            .arg(accent.name(), text, accent.lighter(150).name()));
}

}  // namespace lw

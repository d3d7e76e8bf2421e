/*
 * Builds one sidebar row from a BrowserProfile and refreshes it in place when that profile
 * changes. The name label and the rename field share one slot of the layout, and the field's
 * hidden flag doubles as the row's renaming state. Typed text flows into the model, and the event
 * filter turns Return and Escape into the model's commit and cancel. Those only tell the parent
 * through the bindings; the row itself swaps back to the label when setRenaming(false) is called.
 */
#include "ui/main/profile_sidebar_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/browser_profile.h"
#include "ui/common/middle_elided_label.h"
#include "ui/common/profile_icon_view.h"
#include "ui/common/single_emoji.h"
#include "ui/main/workspace_subtitle_view.h"

namespace lw {

ProfileSidebarRow::ProfileSidebarRow(const BrowserProfile& profile, bool isSelected,
                                     ProfileSidebarRowModel::Bindings bindings, Executor& mainExecutor, QWidget* parent)
    : QWidget(parent), model_(profile.name, std::move(bindings), mainExecutor) {
  setMinimumHeight(48);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);

  // Emoji at 21 points, symbols at 20, in a 24 × 24 frame.
  icon_ = new ProfileIconView(profile.iconSymbol, isSingleEmoji(profile.iconSymbol) ? 21 : 20,
                              qColor(profile.profileColor), this);
  icon_->setFixedSize(24, 24);
  layout->addWidget(icon_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // A long name ends in "…" rather than widening the sidebar.
  name_ = new MiddleElidedLabel(QString::fromStdString(profile.name), this, Qt::ElideRight);
  name_->setObjectName("name");
  QFont nameFont = name_->font();
  nameFont.setPointSizeF(13);
  nameFont.setWeight(isSelected ? QFont::Medium : QFont::Normal);
  name_->setFont(nameFont);
  name_->setForegroundRole(isSelected ? QPalette::HighlightedText : QPalette::WindowText);
  name_->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(name_);

  field_ = new QLineEdit(this);
  field_->setObjectName("renameField");
  field_->setFrame(false);
  field_->setPlaceholderText(tr("Workspace Name"));
  // The field is medium weight whether or not the row is selected.
  nameFont.setWeight(QFont::Medium);
  field_->setFont(nameFont);
  field_->hide();
  field_->installEventFilter(this);
  texts->addWidget(field_);
  // textEdited fires for the user's typing only, so the setText in setRenaming does not echo back
  // into the model.
  connect(field_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.setEditingName(text.toStdString()); });
  // The request comes after a delay, when the rename may already be over; a field that is no
  // longer on screen must not take the focus.
  model_.setOnFocusRequested([this] {
    if (field_->isVisible()) field_->setFocus(Qt::OtherFocusReason);
  });

  subtitle_ = new WorkspaceSubtitleView(profile, this);
  subtitle_->setSelected(isSelected);
  subtitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(subtitle_);
  layout->addLayout(texts, 1);
}

void ProfileSidebarRow::setProfile(const BrowserProfile& profile, bool isSelected) {
  // Changes only the stored name. The text being edited is kept apart in the model, so an update
  // during a rename does not overwrite what was typed.
  model_.setProfileName(profile.name);
  name_->setFullText(QString::fromStdString(profile.name));
  QFont nameFont = name_->font();
  nameFont.setWeight(isSelected ? QFont::Medium : QFont::Normal);
  if (nameFont != name_->font()) name_->setFont(nameFont);
  name_->setForegroundRole(isSelected ? QPalette::HighlightedText : QPalette::WindowText);
  if (icon_->iconSymbol() != profile.iconSymbol) icon_->setIconSymbol(profile.iconSymbol);
  icon_->setColor(qColor(profile.profileColor));
  subtitle_->setProfile(profile);
  subtitle_->setSelected(isSelected);
}

void ProfileSidebarRow::setRenaming(bool renaming) {
  // A repeated call with true would otherwise refill the field and discard the typed text.
  if (renaming == isRenaming()) return;
  name_->setVisible(!renaming);
  field_->setVisible(renaming);
  if (renaming) {
    // Comes before the setText, because it resets the editing name to the stored one.
    model_.beginEditing();
    field_->setText(QString::fromStdString(model_.editingName()));
  } else {
    model_.setFocused(false);
  }
}

// Asks for the explicit hidden flag, not isVisible(), which would also be false while a parent of
// the row is hidden.
bool ProfileSidebarRow::isRenaming() const { return !field_->isHidden(); }

bool ProfileSidebarRow::eventFilter(QObject* watched, QEvent* event) {
  // Both keys end here: the list's own Return would start renaming again.
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      model_.cancelRename();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      model_.commitRename();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lw

#pragma once
// What a user reads in a window, for the tests that walk every window and sheet: its texts, the
// ones in another desktop's words, and the ones drawn in less room than they need.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace lw::testing {

// Texts as a test failure prints them.
using Texts = std::vector<std::string>;

// Every text a user can read in a window: labels, buttons, fields, lists, menus, tips.
inline QStringList readableTexts(QWidget& root) {
  QStringList texts;
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for (QWidget* w : widgets) {
    texts << w->toolTip() << w->accessibleName() << w->accessibleDescription() << w->windowTitle();
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
    if (auto* field = qobject_cast<QLineEdit*>(w)) texts << field->text() << field->placeholderText();
    if (auto* list = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
  }
  for (QAction* action : root.findChildren<QAction*>()) texts << action->text() << action->toolTip();
  texts.removeAll(QString());
  return texts;
}

// The words and key symbols of another desktop, and the words this application's own texts once
// used for a workspace ("profile"), none of which a user here should meet. Browser profiles stay
// profiles.
inline Texts foreignWords(const QStringList& texts) {
  static const QRegularExpression foreign(
      QStringLiteral("[⌘⌥⌃⇧]|Finder|\\bMac\\b|macOS|\\bSpaces?\\b|Meta\\+|/Users/|"
                     "\\b(New|Empty|Sync|Workspace) [Pp]rofiles?\\b|^Profiles$|to this profile|(your|local) profiles|"
                     "[Pp]rofile (Sync|[Dd]ata)|^In Profile$|can only reach the Desktop"));
  Texts found;
  for (const QString& text : texts)
    if (foreign.match(text).hasMatch()) found.push_back(text.toStdString());
  return found;
}

// The texts drawn in less room than they take: a one-line label or a field's placeholder wider than
// its box, a wrapping label taller than its box or with a word wider than a line, a button narrower
// than its text and icon. Each as "text: needs N, has M".
inline Texts cutTexts(QWidget& root) {
  Texts cut;
  const auto note = [&](const QString& text, int needs, int has) {
    cut.push_back(QStringLiteral("%1: needs %2, has %3").arg(text).arg(needs).arg(has).toStdString());
  };
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for (QWidget* w : widgets) {
    if (w != &root && !w->isVisibleTo(&root)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      const QString text = label->text();
      if (text.isEmpty() || label->textFormat() == Qt::RichText ||
          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        continue;
      const QFontMetrics fm(label->font());
      const int room = label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
      if (!label->wordWrap()) {
        int needs = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) needs = std::max(needs, fm.horizontalAdvance(line));
        if (needs > room) note(text, needs, room);
        continue;
      }
      for (const QString& word : text.split(QRegularExpression(QStringLiteral("[\\s\\x{200B}]+")), Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(word) > room) note(word, fm.horizontalAdvance(word), room);
      const int needs = label->heightForWidth(label->width());
      if (needs > label->height()) note(text, needs, label->height());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
        note(button->text(), button->sizeHint().width(), button->width());
    } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
      if (!field->text().isEmpty() || field->placeholderText().isEmpty()) continue;
      QStyleOptionFrame option;
      option.initFrom(field);
      option.lineWidth =
          field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
      const QRect box = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
      const QMargins margins = field->textMargins();
      const int room = box.width() - margins.left() - margins.right() - 4;  // the field's own side gaps
      const int needs = QFontMetrics(field->font()).horizontalAdvance(field->placeholderText());
      if (needs > room) note(field->placeholderText(), needs, room);
    }
  }
  return cut;
}

}  // namespace lw::testing

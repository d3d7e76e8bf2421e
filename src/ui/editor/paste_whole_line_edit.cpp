/*
 * Sends text from the paste shortcut, the context menu, a middle click or a drop through
 * insertWhole, which gives the handler the field's full would-be text with its line breaks.
 * Without a handler the text is inserted in the usual way.
 */
#include "ui/editor/paste_whole_line_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace lw {

void PasteWholeLineEdit::insertWhole(const QString& pasted) {
  if (isReadOnly() || !isEnabled() || pasted.isEmpty()) return;
  if (!handler_) {
    insert(pasted);
    return;
  }
  int start = cursorPosition();
  int length = 0;
  if (hasSelectedText()) {
    start = selectionStart();
    length = selectedText().size();
  }
  const QString current = text();
  // With "cd" selected in "abcdef", pasting "X" has start 2 and length 2 and gives "abXef". The
  // field itself is not changed here; that is left to the handler.
  const QString result = current.left(start) + pasted + current.mid(start + length);
  handler_(result);
}

void PasteWholeLineEdit::pasteFrom(QClipboard::Mode mode) { insertWhole(QGuiApplication::clipboard()->text(mode)); }

void PasteWholeLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Paste) {
    pasteFrom(QClipboard::Clipboard);
    event->accept();
    return;
  }
  if (event == QKeySequence::Cut && echoMode() != QLineEdit::Normal) {
    // A masked field copies nothing, so cutting would only throw the text away.
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void PasteWholeLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* action : menu->actions()) {
    // The label is compared without its shortcut, which follows a tab, in case the action has no
    // object name.
    const bool paste = action->objectName() == QLatin1String("edit-paste") ||
                       action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
    if (!paste) continue;
    action->setObjectName(QStringLiteral("edit-paste"));
    // The standard action inserts the text line by line; ours hands it over whole.
    action->disconnect();
    connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
  }
  // Returns at once, unlike exec, so the menu has to delete itself on close.
  menu->popup(event->globalPos());
}

void PasteWholeLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    // With nothing selected, the text goes in at the click and replaces nothing.
    deselect();
    pasteFrom(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void PasteWholeLineEdit::dropEvent(QDropEvent* event) {
  // A drag that starts in this field is left to QLineEdit, which can move the text.
  if (handler_ && event->mimeData()->hasText() && event->source() != this) {
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    deselect();
    insertWhole(event->mimeData()->text());
    event->acceptProposedAction();
    return;
  }
  QLineEdit::dropEvent(event);
}

}  // namespace lw

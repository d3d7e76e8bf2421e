#pragma once
// A one-line field that hands every paste whole (line breaks included) to its owner instead of
// inserting it: the paste shortcut, the context menu's "Paste", a dropped text and X11's middle
// click. The owner gets the text the field would hold and decides what it holds.

#include <QClipboard>
#include <QLineEdit>
#include <functional>

namespace lw {

class PasteWholeLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  // Without a handler a paste is inserted as usual.
  void setPasteHandler(std::function<void(const QString& resultingText)> handler) { handler_ = std::move(handler); }
  // Pastes the clipboard (or the X11 selection) at the cursor, over the selected text.
  void pasteFrom(QClipboard::Mode mode);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void insertWhole(const QString& pasted);

  std::function<void(const QString&)> handler_;
};

}  // namespace lw

#pragma once
// A small popup that shows one text message beside a widget. Nothing in the application opens it.

#include <QFrame>
#include <optional>

class QLabel;

namespace lw {

// The view of the message: shows `message` when it appears; a message set later does not change a
// view already on screen, and no message leaves the label's text as it was.
class MessageView : public QFrame {
  Q_OBJECT

 public:
  explicit MessageView(QWidget* parent = nullptr);

  std::optional<QString> message;
  QLabel* messageField() const { return messageField_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* messageField_ = nullptr;
};

class MessagePopover {
 public:
  MessagePopover();
  ~MessagePopover();
  MessagePopover(const MessagePopover&) = delete;
  MessagePopover& operator=(const MessagePopover&) = delete;

  MessageView* messageView() const { return view_; }
  // Shows the message below the anchor; a click outside closes it.
  void show(const QString& message, QWidget* anchor);

 private:
  MessageView* view_;
};

}  // namespace lw

/*
 * Puts a message into a popup frame and places it at the lower left corner of an anchor widget,
 * the label taking its text on being shown.
 */
#include "ui/tiling-extras/message_popover.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lw {

MessageView::MessageView(QWidget* parent) : QFrame(parent, Qt::Popup) {
  setFrameShape(QFrame::StyledPanel);
  messageField_ = new QLabel(this);
  messageField_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(messageField_);
}

void MessageView::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  if (message && messageField_) messageField_->setText(*message);
}

MessagePopover::MessagePopover() : view_(new MessageView()) {}

// The view has no parent widget, so the popover deletes it.
MessagePopover::~MessagePopover() { delete view_; }

void MessagePopover::show(const QString& message, QWidget* anchor) {
  view_->message = message;
  view_->adjustSize();
  if (anchor) view_->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
  view_->show();
}

}  // namespace lw

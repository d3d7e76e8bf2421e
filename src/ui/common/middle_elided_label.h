#pragma once
// One line of text shortened with "…" to the width it gets: in the middle, so both ends of a path
// or URL stay readable, or at the end for names.

#include <QLabel>

namespace lw {

class MiddleElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit MiddleElidedLabel(QString full = {}, QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);
  void setFullText(const QString& full);
  const QString& fullText() const { return full_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void elide();

  QString full_;
  Qt::TextElideMode mode_;
};

}  // namespace lw

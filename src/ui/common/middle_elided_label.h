#pragma once
// One line of text shortened in the middle to the width it gets, so both ends of a path or URL
// stay readable.

#include <QLabel>

namespace lw {

class MiddleElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit MiddleElidedLabel(QString full = {}, QWidget* parent = nullptr);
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
};

}  // namespace lw

#pragma once
// The sheet's page dots: the current one long and in the accent colour, the others small and
// faint; a change of page eases the widths over. One accessible element, "Slide N of M".

#include <QVariantAnimation>
#include <QWidget>
#include <string>

namespace lw {

class StringTable;

class ProgressDots final : public QWidget {
  Q_OBJECT

 public:
  ProgressDots(int total, int current, const StringTable& strings, QWidget* parent = nullptr);

  int total() const { return total_; }
  int current() const { return current_; }
  void setCurrent(int current);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void updateAccessibleName();

  std::string labelFormat_;
  int total_;
  int current_;
  int previous_;
  double progress_ = 1.0;  // of the move from `previous_` to `current_`
  QVariantAnimation animation_;
};

}  // namespace lw

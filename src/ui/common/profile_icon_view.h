#pragma once
// A workspace's icon: a single emoji drawn as text, anything else as the catalogue's symbol of that
// name, both at the given size and in the given colour. An unknown name leaves the area empty.

#include <QColor>
#include <QWidget>
#include <string>

#include "model/arrangement.h"

namespace lw {

class ProfileIconView : public QWidget {
  Q_OBJECT

 public:
  enum class Content { emoji, symbol, empty };

  ProfileIconView(std::string iconSymbol, double fontSize, QColor color, QWidget* parent = nullptr);

  void setIconSymbol(std::string iconSymbol);
  void setColor(QColor color);
  const std::string& iconSymbol() const { return iconSymbol_; }
  Content content() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string iconSymbol_;
  double fontSize_;
  QColor color_;
};

// A workspace colour as Qt draws it.
QColor qColor(ProfileColor color);

}  // namespace lw

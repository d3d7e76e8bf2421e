/*
 * Applies a light, dark or desktop palette to the whole application and tells observers when the
 * palette changes from outside. An event filter on the application catches the change notices, a
 * zero timer folds a burst into one check, and that check compares the current palette with seen_.
 * Our own changes are kept out twice: applying_ drops notices delivered during the call, and seen_
 * catches those that arrive later. Every path that sets or reports a palette must therefore update
 * seen_.
 */
#include "ui/settings/qt_appearance_backend.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTimer>

namespace lw {

namespace {

// Outlines check boxes and radio buttons on a dark palette with the text colour.
class ReadableIndicatorStyle final : public QProxyStyle {
 public:
  // The object name marks the style so the backend can tell that it is already installed. With no
  // base style given, QProxyStyle works over the default one.
  ReadableIndicatorStyle() : QProxyStyle() { setObjectName(kName); }
  static constexpr const char* kName = "larchwiseReadableIndicators";

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // The normal indicator is drawn first, so the outline lies on top of it.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) return;
    // Judged by the palette of the widget being drawn, which may differ from the application's.
    if (QtAppearanceBackend::schemeOf(option->palette) != ColorScheme::dark) return;
    QColor outline = option->palette.color(QPalette::WindowText);
    outline.setAlphaF(option->state & State_Enabled ? 0.6f : 0.3f);
    // The painter belongs to the caller, so pen, brush and hints are put back afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(outline, 1.0));
    painter->setBrush(Qt::NoBrush);
    // Half a pixel inwards centres the one-pixel pen on whole pixels: a 16 wide box at 0 gets its
    // lines at 0.5 and 15.5, which stay sharp and inside the rectangle.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_IndicatorRadioButton)
      painter->drawEllipse(box);
    else
      painter->drawRoundedRect(box, 2, 2);
    painter->restore();
  }
};

}  // namespace

// The name check keeps a second backend from wrapping the style again. Setting a style can change
// the palette, so seen_ is read once more afterwards, and the filter goes in last.
QtAppearanceBackend::QtAppearanceBackend(QObject* parent) : QObject(parent), seen_(QApplication::palette()) {
  if (QApplication::style()->objectName() != ReadableIndicatorStyle::kName)
    QApplication::setStyle(new ReadableIndicatorStyle);
  seen_ = QApplication::palette();
  qApp->installEventFilter(this);
}

// qApp is null when the application was destroyed first.
QtAppearanceBackend::~QtAppearanceBackend() {
  if (qApp) qApp->removeEventFilter(this);
}

void QtAppearanceBackend::setApplicationAppearance(std::optional<ColorScheme> scheme) {
  applying_ = true;
  if (!scheme)
    // A palette that sets no role: every colour comes from the desktop's theme and the style.
    QApplication::setPalette(QPalette());
  else
    QApplication::setPalette(*scheme == ColorScheme::dark ? darkPalette() : lightPalette());
  applying_ = false;
  seen_ = QApplication::palette();
}

ColorScheme QtAppearanceBackend::effectiveScheme() const { return schemeOf(QApplication::palette()); }

// Lightness runs from 0 to 255 and 128 itself counts as light. The dark palette's window, 0x2d, is
// 45 and the light one's, 0xef, is 239.
ColorScheme QtAppearanceBackend::schemeOf(const QPalette& palette) {
  return palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

Subscription QtAppearanceBackend::observeSystemChanges(std::function<void()> callback) {
  return systemChanged_.add(std::move(callback));
}

// Installed on the application, so it sees the events of every object; it only watches and lets
// each event go on.
bool QtAppearanceBackend::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if ((type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange) && !applying_ && !notifying_) {
    // Qt sends the change to every window; report it once, after the burst.
    notifying_ = true;
    // Runs once control returns to the event loop. Tying the timer to this object cancels the call
    // if the backend is destroyed first. The flag is cleared before the comparison, so an early
    // return still lets the next change be reported.
    QTimer::singleShot(0, this, [this] {
      notifying_ = false;
      // Some of Qt's notices of our own palette arrive late; only a new palette is a change.
      if (QApplication::palette() == seen_) return;
      // Stored before the observers run, since one of them may apply a palette and update seen_
      // itself.
      seen_ = QApplication::palette();
      systemChanged_.notify();
    });
  }
  return QObject::eventFilter(watched, event);
}

namespace {

// Fills all three colour groups; the disabled one differs in its text colours and in its
// highlight, which falls back to the button colour. The bevel shades are derived from the button:
// for the dark value 60, lighter(150) gives about 90 and darker(130) about 46, close to the
// window's 45.
QPalette makePalette(const QColor& window, const QColor& text, const QColor& base, const QColor& alternate,
                     const QColor& button, const QColor& highlight, const QColor& disabledText) {
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const QColor fore = disabled ? disabledText : text;
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, fore);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, alternate);
    p.setColor(group, QPalette::ToolTipBase, base);
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::PlaceholderText, disabledText);
    p.setColor(group, QPalette::Text, fore);
    p.setColor(group, QPalette::Button, button);
    p.setColor(group, QPalette::ButtonText, fore);
    p.setColor(group, QPalette::BrightText, Qt::red);
    p.setColor(group, QPalette::Highlight, disabled ? button : highlight);
    p.setColor(group, QPalette::HighlightedText, Qt::white);
    p.setColor(group, QPalette::Link, highlight);
    p.setColor(group, QPalette::LinkVisited, highlight.darker(120));
    p.setColor(group, QPalette::Light, button.lighter(150));
    p.setColor(group, QPalette::Midlight, button.lighter(125));
    p.setColor(group, QPalette::Mid, button.darker(130));
    p.setColor(group, QPalette::Dark, button.darker(160));
    p.setColor(group, QPalette::Shadow, Qt::black);
  }
  return p;
}

}  // namespace

QPalette QtAppearanceBackend::lightPalette() {
  return makePalette(QColor(0xef, 0xef, 0xef), QColor(0x1e, 0x1e, 0x1e), Qt::white, QColor(0xf5, 0xf5, 0xf5),
                     QColor(0xe6, 0xe6, 0xe6), QColor(0x0a, 0x64, 0xd2), QColor(0x8c, 0x8c, 0x8c));
}

// The window colour must stay below 128 in lightness, or schemeOf would report this palette as
// light.
QPalette QtAppearanceBackend::darkPalette() {
  return makePalette(QColor(0x2d, 0x2d, 0x2d), QColor(0xe8, 0xe8, 0xe8), QColor(0x1e, 0x1e, 0x1e),
                     QColor(0x26, 0x26, 0x26), QColor(0x3c, 0x3c, 0x3c), QColor(0x2f, 0x7d, 0xe1),
                     QColor(0x80, 0x80, 0x80));
}

}  // namespace lw

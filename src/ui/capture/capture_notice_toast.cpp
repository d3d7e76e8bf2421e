/*
 * Puts up one notice window at a time and takes it down again. The entry points for a saved and a
 * replaced workspace choose only wording, symbol and colour; show() builds the panel, places it,
 * alerts screen readers and starts the timer. The close button, Escape, the timer and the
 * destructor lead to dismiss(), and show() calls it first, so an older notice is gone before the
 * next is built. Handlers hold a weak pointer to alive_ and do nothing once the toast is
 * destroyed.
 */
#include "ui/capture/capture_notice_toast.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/executor.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

// The rounded card: only it and the shadow show, the window around it is clear.
class NoticeCard final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 380 the path
  // runs from 0.5 to 379.5 and its stroke covers 0 to 380.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawPath(shape);
  }
};

QScreen* noticeScreen() {
  if (QWidget* active = QApplication::activeWindow())
    if (QScreen* screen = active->screen()) return screen;
  return QGuiApplication::primaryScreen();
}

}  // namespace

CaptureNoticeToast::CaptureNoticeToast(Executor& main) : main_(main) {}

CaptureNoticeToast::~CaptureNoticeToast() { dismiss(); }

void CaptureNoticeToast::showSaved(const std::string& message) {
  const QString text = QString::fromStdString(message);
  show(QObject::tr("Workspace saved"), text, "checkmark.circle.fill", QColor(52, 199, 89),
       QObject::tr("Workspace saved. ") + text);
}

void CaptureNoticeToast::showReplaced(const std::string& message) {
  const QString text = QString::fromStdString(message);
  show(QObject::tr("Workspace replaced"), text, "exclamationmark.triangle.fill", QColor(255, 149, 0),
       QObject::tr("Workspace replaced. ") + text);
}

void CaptureNoticeToast::show(const QString& title, const QString& message, std::string_view symbol,
                              const QColor& symbolColor, const QString& announcement) {
  dismiss();
  QScreen* screen = noticeScreen();
  if (!screen) return;

  auto* panel = new NoticeCard(nullptr);
  // Shown without taking the focus, but a click makes it the active window, where Escape closes it.
  panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->setAttribute(Qt::WA_TranslucentBackground);
  // The panel has no parent to delete it, so closing it must. Qt defers that deletion to the event
  // loop, which lets a click handler of the panel's own button return first.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setObjectName("captureNotice");
  panel->setWindowTitle(title);
  panel->setFixedWidth(kWidth);

  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(18, 18, 18, 18);
  row->setSpacing(12);
  auto* icon = new QLabel(panel);
  icon->setPixmap(tintedSymbol(symbol, 20, symbolColor, panel->devicePixelRatioF()));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(5);
  auto* titleLabel = new QLabel(title, panel);
  titleLabel->setObjectName("noticeTitle");
  QFont bold = titleLabel->font();
  bold.setBold(true);
  titleLabel->setFont(bold);
  auto* messageLabel = new QLabel(message, panel);
  messageLabel->setObjectName("noticeMessage");
  messageLabel->setWordWrap(true);
  messageLabel->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(titleLabel);
  column->addWidget(messageLabel);
  row->addLayout(column, 1);
  auto* close = new QToolButton(panel);
  close->setIcon(symbolIcon("xmark"));
  close->setAutoRaise(true);
  close->setFixedSize(24, 24);
  close->setAccessibleName(QObject::tr("Dismiss notification"));
  row->addWidget(close, 0, Qt::AlignTop);
  std::weak_ptr<int> alive = alive_;
  QObject::connect(close, &QToolButton::clicked, panel, [this, alive] {
    if (!alive.expired()) dismiss();
  });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
  QObject::connect(escape, &QShortcut::activated, panel, [this, alive] {
    if (!alive.expired()) dismiss();
  });

  panel->adjustSize();
  const QRect area = screen->availableGeometry();
  // The wrapped message makes the height depend on the width; when the layout gives no such
  // height, the one from adjustSize() serves.
  const QSize size(kWidth, panel->heightForWidth(kWidth) > 0 ? panel->heightForWidth(kWidth) : panel->height());
  panel->setFixedHeight(size.height());
  // QRect::right() is the last column inside the area, hence the + 1: for an area from 0 to 1919
  // the panel starts at 1920 - 380 - 24 = 1516.
  panel->move(area.right() + 1 - size.width() - kMargin, area.top() + kMargin);
  panel_ = panel;
  panel->show();

  // No spoken announcement in Qt 6.4: an alert event makes screen readers read the notice.
  lastAnnouncement_ = announcement;
  panel->setAccessibleName(announcement);
  QAccessibleEvent event(panel, QAccessible::Alert);
  QAccessible::updateAccessibility(&event);

  // Each notice has its own flag. If a second one comes after 5 seconds, dismiss() sets the first
  // flag, so the first timer fires 3 seconds later without closing the newer notice.
  auto cancelled = std::make_shared<bool>(false);
  dismissal_ = cancelled;
  main_.postAfter(Seconds(kDismissSeconds), [this, alive, cancelled] {
    if (!alive.expired() && !*cancelled) dismiss();
  });
}

// Can be called with nothing showing. panel_ is cleared before close(), so anything that runs
// during the close already finds no panel.
void CaptureNoticeToast::dismiss() {
  if (dismissal_) *dismissal_ = true;
  dismissal_.reset();
  if (panel_) {
    QWidget* panel = panel_;
    panel_ = nullptr;
    panel->close();
  }
}

}  // namespace lw

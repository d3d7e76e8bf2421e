#include "ui/hud/qt_hud_surface.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <cmath>

#include "base/log.h"
#include "base/settings.h"
#include "geometry/screen_detection.h"
#include "ui/hud/hud_motion.h"
#include "ui/hud/launch_hud_views.h"

namespace lw {

namespace {

constexpr double kLoadingDim = 0.35;
constexpr double kErrorDim = 0.30;

// The card window: the animated host, plus the pointer and click handling of the card.
class CardWindow final : public LaunchHUDAnimationHostView {
 public:
  explicit CardWindow(QtHudSurface::Handlers* handlers) : handlers_(handlers) {
    // Shown without the focus, but a click may take it: the keys reach the card only while it has it.
    // Some managers (icewm, fluxbox) focus a new window whatever its user time says, so the card
    // comes up refusing the focus and accepts it only from a click.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_Hover);
    // Named for screen readers and window lists; the card itself shows no title.
    setWindowTitle(QStringLiteral("Launch card"));
  }

  // Asks for a geometry and holds it. Qt sends nothing when its idea of the geometry is already
  // the one asked, and that idea follows the manager's answers: asked tall, short and tall again,
  // the manager's late answer to the first made the third a no-op, and its answer to the second
  // then left the card short. A geometry the manager reports other than the one asked is asked
  // again, a few times at most, so a manager that keeps its own is not fought.
  void place(const QRect& r) {
    asked_ = r;
    reasks_ = 0;
    setGeometry(r);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    if (clickedFocusable_ && windowHandle()) windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    clickedFocusable_ = false;
    LaunchHUDAnimationHostView::showEvent(e);
  }
  void moveEvent(QMoveEvent* e) override {
    LaunchHUDAnimationHostView::moveEvent(e);
    holdAsked();
  }
  void resizeEvent(QResizeEvent* e) override {
    LaunchHUDAnimationHostView::resizeEvent(e);
    holdAsked();
  }
  void enterEvent(QEnterEvent*) override {
    if (handlers_->pointerEntered) handlers_->pointerEntered();
  }
  void leaveEvent(QEvent*) override {
    if (handlers_->pointerLeft) handlers_->pointerLeft();
  }
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (!clickedFocusable_ && windowHandle()) windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    clickedFocusable_ = true;
    activateWindow();
    // At rest the content lies exactly on the window; its buttons answer as their keys do.
    auto control = contentSubview() ? contentSubview()->controlAt(e->position()) : std::nullopt;
    if (control) {
      if (handlers_->control) handlers_->control(*control);
      return;
    }
    if (handlers_->click) handlers_->click();
  }

 private:
  void holdAsked() {
    if (!asked_ || geometry() == *asked_ || reasks_ >= kReasks) return;
    ++reasks_;
    // After the event: the geometry is not changed from inside its own notification.
    QTimer::singleShot(0, this, [this] {
      if (asked_ && geometry() != *asked_) setGeometry(*asked_);
    });
  }

  static constexpr int kReasks = 3;
  QtHudSurface::Handlers* handlers_;
  bool clickedFocusable_ = false;  // a click let the card take the focus until it shows again
  std::optional<QRect> asked_;
  int reasks_ = 0;
};

std::optional<HudKey> hudKey(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Y:
      return HudKey::y;
    case Qt::Key_N:
      return HudKey::n;
    case Qt::Key_Escape:
      return HudKey::escape;
    case Qt::Key_Return:
      return HudKey::returnKey;
    case Qt::Key_Enter:
      return HudKey::keypadEnter;
    default:
      return HudKey::other;
  }
}

double primaryFlipLine() {
  auto* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().y() + primary->geometry().height() : 0;
}

Rect fromQt(const QRect& r) { return flipRect(Rect(r.x(), r.y(), r.width(), r.height()), primaryFlipLine()); }

double targetOpacity(const HUDState& state) { return state.is<HUDState::TotalError>() ? kErrorDim : kLoadingDim; }

}  // namespace

QtHudSurface::QtHudSurface(Options options) : options_(std::move(options)) {}

QtHudSurface::~QtHudSurface() {
  removeKeyMonitor();
  removeScreenChangeObserver();
  for (auto* dim : dims_) delete dim;
}

QWidget* QtHudSurface::window() const { return window_.get(); }

bool QtHudSurface::reduceMotion() const {
  if (options_.desktopReducesMotion && options_.desktopReducesMotion()) return true;
  return options_.settings && options_.settings->boolValue("reduceMotion");
}

bool QtHudSurface::compositing() const {
  return options_.compositingManagerRunning && options_.compositingManagerRunning();
}

void QtHudSurface::buildWindow() {
  if (window_) return;
  auto card = std::make_unique<CardWindow>(&handlers_);
  host_ = card.get();
  // Without a compositor a translucent window is drawn black: the card is opaque and shaped instead.
  card->setAttribute(Qt::WA_TranslucentBackground, compositing());
  content_ = new LaunchHUDContainer;
  content_->setOpaqueChrome(!compositing());
  host_->install(content_);
  animator_ = std::make_unique<LaunchHUDAnimationController>(*host_, [this] { return reduceMotion(); });
  window_ = std::move(card);
}

double QtHudSurface::setContent(const HUDState& state, bool confirmingCancel) {
  if (!content_) return 0;
  double height = 0;
  if (const auto* loading = state.as<HUDState::Loading>(); loading && options_.itemName) {
    HUDState named = state;
    std::get<HUDState::Loading>(named.value).currentApp = options_.itemName(loading->currentApp);
    height = content_->setState(named, confirmingCancel);
  } else {
    height = content_->setState(state, confirmingCancel);
  }
  // Windows the launch opened since the last step may have come up above the card.
  if (window_ && window_->isVisible()) window_->raise();
  return height;
}

void QtHudSurface::shapeToCard() {
  if (!window_ || !content_ || window_->testAttribute(Qt::WA_TranslucentBackground)) return;
  QRectF card = content_->cardRect();
  card.setHeight(window_->height() - 2 * hud::kShadowPadding);
  QPainterPath path;
  path.addRoundedRect(card, hud::kCornerRadius, hud::kCornerRadius);
  window_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void QtHudSurface::setFrame(const Rect& frame, bool redisplay) {
  if (!window_) return;
  const Rect r = flipRect(frame, primaryFlipLine());
  static_cast<CardWindow*>(window_.get())
      ->place(QRect(static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y)),
                    static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height))));
  shapeToCard();
  if (redisplay) window_->update();
}

void QtHudSurface::orderFront() {
  if (!window_) return;
  const bool appearing = !window_->isVisible();
  window_->show();
  window_->raise();
  if (appearing && options_.makeSticky) options_.makeSticky(*window_);
}

void QtHudSurface::orderOut() {
  if (window_) window_->hide();
}

bool QtHudSurface::isVisible() const { return window_ && window_->isVisible(); }

std::optional<HudScreen> QtHudSurface::screen() const {
  QScreen* s = window_ && window_->isVisible() ? window_->screen() : nullptr;
  // A new card comes up where the user is looking: the screen under the pointer.
  if (!s) s = QGuiApplication::screenAt(QCursor::pos());
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return std::nullopt;
  return HudScreen{fromQt(s->geometry()), fromQt(s->availableGeometry())};
}

// Keys belong to the window that has the keyboard: the card hears only those pressed while it has
// it (after a click on it), never those of the application's other windows, such as a dialog's
// Escape and Return.
void QtHudSurface::installKeyMonitor() {
  if (keyMonitor_ || !window_) return;
  window_->installEventFilter(this);
  keyMonitor_ = true;
}

void QtHudSurface::removeKeyMonitor() {
  if (!keyMonitor_) return;
  if (window_) window_->removeEventFilter(this);
  keyMonitor_ = false;
}

bool QtHudSurface::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == window_.get() && handlers_.keyDown) {
    if (auto key = hudKey(*static_cast<QKeyEvent*>(event))) return handlers_.keyDown(*key);
  }
  return QObject::eventFilter(watched, event);
}

void QtHudSurface::resetToRest() {
  if (animator_) animator_->resetToRest();
}

void QtHudSurface::animateIn() {
  if (animator_) animator_->animateIn();
}

void QtHudSurface::playTerminalBeat() {
  if (animator_) animator_->playTerminalBeat();
}

void QtHudSurface::animateOut(std::function<void()> completion) {
  if (!animator_) {
    if (completion) completion();
    return;
  }
  animator_->animateOut(std::move(completion));
}

void QtHudSurface::ensureDimWindows(DimPurpose purpose) {
  if (!dims_.empty()) return;
  for (QScreen* s : QGuiApplication::screens()) {
    auto* dim = new DimOverlayWindow(s, [this] {
      if (handlers_.click) handlers_.click();
    });
    dim->setPurpose(purpose);
    dims_.push_back(dim);
  }
  observeScreens();
}

void QtHudSurface::updateDim(const std::optional<HUDState>& state, bool animated, Seconds duration, Seconds delay) {
  dimState_ = state;
  const bool dims = state && (state->is<HUDState::Loading>() || state->is<HUDState::TotalError>());
  if (!dims) {
    takeDims(animated, duration, nullptr);
    return;
  }
  if (!compositing()) {
    // Without a compositor a translucent window is drawn black: dimming would black out the screens.
    if (!loggedNoCompositor_) {
      log::line("HUD: no compositing manager, screens are not dimmed");
      loggedNoCompositor_ = true;
    }
    return;
  }
  const DimPurpose purpose = state->is<HUDState::TotalError>() ? DimPurpose::totalError : DimPurpose::loading;
  ensureDimWindows(purpose);
  const double target = targetOpacity(*state);
  for (auto* dim : dims_) {
    dim->setPurpose(purpose);
    const bool appearing = !dim->isVisible();
    dim->show();
    dim->raise();
    if (appearing && options_.makeSticky) options_.makeSticky(*dim);
  }
  if (window_ && window_->isVisible()) window_->raise();  // the card stays above its dims
  if (!animated) {
    LaunchHUDAnimationController::setDimOpacity(dims_, target);
    return;
  }
  const bool reduce = reduceMotion();
  const double fade = reduce ? 0.1 : duration.count();
  const double wait = reduce ? 0 : std::max(0.0, delay.count());
  for (auto* dim : dims_) {
    auto* anim = new QVariantAnimation;
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(std::max(1, static_cast<int>(std::lround((fade + wait) * 1000))));
    const double from = dim->dimOpacity();
    QObject::connect(anim, &QVariantAnimation::valueChanged, dim, [dim, from, target, fade, wait](const QVariant& v) {
      // The old opacity holds until the delay has passed.
      const double elapsed = v.toDouble() * (fade + wait);
      const double t = elapsed <= wait ? 0 : std::min(1.0, (elapsed - wait) / std::max(fade, 1e-6));
      dim->setDimOpacity(from + (target - from) * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t));
    });
    runInSlot(dim, "hud.dim.opacity", anim);
  }
}

void QtHudSurface::takeDims(bool animated, Seconds duration, std::function<void()> completion) {
  auto taken = std::move(dims_);
  dims_.clear();
  if (taken.empty()) {
    if (completion) completion();
    return;
  }
  if (!animated) {
    LaunchHUDAnimationController::setDimOpacity(taken, 0);
    for (auto* dim : taken) dim->deleteLater();
    if (completion) completion();
    return;
  }
  const double fade = reduceMotion() ? 0.1 : duration.count();
  auto remaining = std::make_shared<std::size_t>(taken.size());
  auto done = std::make_shared<std::function<void()>>(std::move(completion));
  for (auto* dim : taken) {
    auto* anim = new QVariantAnimation;
    anim->setStartValue(dim->dimOpacity());
    anim->setEndValue(0.0);
    anim->setDuration(std::max(1, static_cast<int>(std::lround(fade * 1000))));
    anim->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(anim, &QVariantAnimation::valueChanged, dim,
                     [dim](const QVariant& v) { dim->setDimOpacity(v.toDouble()); });
    QObject::connect(anim, &QVariantAnimation::finished, dim, [dim, remaining, done] {
      dim->hide();
      dim->deleteLater();
      if (--*remaining == 0 && *done) (*done)();
    });
    runInSlot(dim, "hud.dim.opacity", anim);
  }
}

void QtHudSurface::fadeOutDims(std::function<void()> completion) {
  removeScreenChangeObserver();
  takeDims(true, Seconds(0.2), std::move(completion));
}

void QtHudSurface::observeScreens() {
  if (!screenObservers_.empty()) return;
  auto* app = qGuiApp;
  if (!app) return;
  auto rebuild = [this] { rebuildDims(); };
  screenObservers_.push_back(connect(app, &QGuiApplication::screenAdded, this, rebuild));
  screenObservers_.push_back(connect(app, &QGuiApplication::screenRemoved, this, rebuild));
  for (QScreen* s : QGuiApplication::screens())
    screenObservers_.push_back(connect(s, &QScreen::geometryChanged, this, rebuild));
}

void QtHudSurface::rebuildDims() {
  if (!dimState_ || !(dimState_->is<HUDState::Loading>() || dimState_->is<HUDState::TotalError>())) return;
  // A screen that went away takes its dim window with it; build all anew without animation.
  for (auto* dim : dims_) delete dim;
  dims_.clear();
  removeScreenChangeObserver();
  updateDim(dimState_, false, Seconds(0.2), Seconds(0));
}

void QtHudSurface::removeScreenChangeObserver() {
  for (auto& c : screenObservers_) disconnect(c);
  screenObservers_.clear();
}

void QtHudSurface::flush() {
  if (window_) window_->update();
}

}  // namespace lw

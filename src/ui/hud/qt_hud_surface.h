#pragma once
// The heads-up card on screen: a frameless, always-on-top tool window that takes the focus only when clicked,
// its painted card, its animations and one dim window per screen.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "hud/hud_surface.h"
#include "hud/launch_hud.h"

class QScreen;
class QWidget;

namespace lw {

class Settings;
class LaunchHUDAnimationHostView;
class LaunchHUDAnimationController;
class LaunchHUDContainer;
class DimOverlayWindow;
enum class DimPurpose;

class QtHudSurface final : public QObject, public HudSurface {
 public:
  // What the card reports back; the app shell points these at `LaunchHUD`.
  struct Handlers {
    std::function<bool(HudKey)> keyDown;
    // A button of the card: Cancel, or the question's Yes and No.
    std::function<void(HudControl)> control;
    std::function<void()> click;
    std::function<void()> pointerEntered;
    std::function<void()> pointerLeft;
  };
  struct Options {
    // "reduceMotion" is read afresh at the start of each animation; none reads as off.
    const Settings* settings = nullptr;
    // The desktop's own wish for less motion, besides the application's setting; empty: none.
    std::function<bool()> desktopReducesMotion;
    // Without a compositor the card is opaque and the screens are not dimmed.
    std::function<bool()> compositingManagerRunning;
    // Makes the card window show on every desktop; called each time the hidden card is shown,
    // since a window manager forgets a hidden window's desktop.
    std::function<void(QWidget& window)> makeSticky;
    // The name a user knows an item by, for the label a launch step gives ("debian-xterm", a
    // desktop entry's id, reads "XTerm"); empty, or an unknown label: the label as it stands.
    std::function<std::string(const std::string& label)> itemName;
  };

  explicit QtHudSurface(Options options);
  ~QtHudSurface() override;

  void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  QWidget* window() const;
  const std::vector<DimOverlayWindow*>& dimWindows() const { return dims_; }
  LaunchHUDAnimationHostView* hostView() const { return host_; }

  void buildWindow() override;
  double setContent(const HUDState& state, bool confirmingCancel) override;
  void setFrame(const Rect& frame, bool redisplay) override;
  void orderFront() override;
  void orderOut() override;
  bool isVisible() const override;
  std::optional<HudScreen> screen() const override;
  void installKeyMonitor() override;
  void removeKeyMonitor() override;
  void resetToRest() override;
  void animateIn() override;
  void playTerminalBeat() override;
  void animateOut(std::function<void()> completion) override;
  void updateDim(const std::optional<HUDState>& state, bool animated, Seconds duration, Seconds delay) override;
  void fadeOutDims(std::function<void()> completion) override;
  void removeScreenChangeObserver() override;
  void flush() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool reduceMotion() const;
  bool compositing() const;
  void shapeToCard();
  void ensureDimWindows(DimPurpose purpose);
  void rebuildDims();
  void observeScreens();
  void takeDims(bool animated, Seconds duration, std::function<void()> completion);

  Options options_;
  Handlers handlers_;
  std::unique_ptr<QWidget> window_;
  LaunchHUDAnimationHostView* host_ = nullptr;
  LaunchHUDContainer* content_ = nullptr;
  std::unique_ptr<LaunchHUDAnimationController> animator_;
  std::vector<DimOverlayWindow*> dims_;
  std::optional<HUDState> dimState_;
  std::vector<QMetaObject::Connection> screenObservers_;
  bool keyMonitor_ = false;
  bool loggedNoCompositor_ = false;
};

}  // namespace lw

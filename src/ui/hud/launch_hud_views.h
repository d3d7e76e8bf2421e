#pragma once
// The card's painted views: the host that carries the card's opacity, scale and offset, the card
// content (progress-and-result card or cancel question), and the spinning loading ring.

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "hud/launch_hud.h"
#include "hud/launch_outcome.h"
#include "ui/hud/hud_motion.h"
#include "ui/hud/launch_hud_view_model.h"

namespace lw {

// Runs `animation` under `key` on `owner`, stopping and dropping the one already running there.
void runInSlot(QObject* owner, const QString& key, QVariantAnimation* animation);
void removeFromSlot(QObject* owner, const QString& key);
// The animations currently registered under `key` on `owner`.
int animationsInSlot(const QObject* owner, const QString& key);

class HUDLoadingRingView : public QWidget {
 public:
  explicit HUDLoadingRingView(QWidget* parent = nullptr);
  void startSpinning();
  double angle() const { return angle_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  double angle_ = 0;
};

// Where the cancel question puts its parts, in the card window's coordinates: the whole question
// wrapped onto as many lines as it needs, its keys on one row or one row per answer, and the two
// answers as buttons.
struct HUDQuestionLayout {
  struct Piece {
    QString text;
    bool isKeyCap = false;
    QRectF rect;
  };
  QStringList titleLines;
  QPointF titleOrigin;  // the top-left of the first line
  double titleLineSpacing = 0;
  std::vector<Piece> keys;
  QRectF keepOpening;    // "No"
  QRectF confirmCancel;  // "Yes"
  double bottom = 0;     // below the last part
};

// The card itself, drawn from its view model; the cancel question when asked.
class LaunchHUDContainer : public QWidget {
 public:
  explicit LaunchHUDContainer(QWidget* parent = nullptr);
  // Shows the state; answers the height the content needs at the card's width.
  double setState(const HUDState& state, bool confirmingCancel);
  const std::optional<LaunchHUDViewModel>& model() const { return model_; }
  void setOpaqueChrome(bool opaque) { opaqueChrome_ = opaque; }
  // The card itself, inside the shadow margin.
  QRectF cardRect() const;
  // The Cancel button of a loading card, in the card's coordinates; none in other states.
  std::optional<QRectF> cancelControlRect() const;
  // The cancel question's layout; none while the card shows no question.
  std::optional<HUDQuestionLayout> questionLayout() const;
  // The button at a point of the card window, if any.
  std::optional<HudControl> controlAt(QPointF at) const;
  // The title as drawn: it wraps onto a second line before anything is cut.
  QStringList titleLines() const;
  // The question grows from 95 %; the check mark pops in once per card.
  double entranceScale() const { return entranceScale_; }
  double checkmarkScale() const { return checkmarkScale_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double fittingHeight() const;
  double titleWidth() const;
  void paintCard(QPainter& p, const QRectF& card);
  void paintBadge(QPainter& p, const QRectF& frame);
  void paintQuestion(QPainter& p, const HUDQuestionLayout& layout, const QColor& primary);
  void paintButton(QPainter& p, const QRectF& r, const QString& title, const QColor& primary, bool prominent);

  std::optional<LaunchHUDViewModel> model_;
  HUDLoadingRingView* ring_;
  bool opaqueChrome_ = false;
  bool showCheckmark_ = false;
  double entranceScale_ = 1.0;
  double checkmarkScale_ = 1.0;
};

// The card window's content: paints the card at the opacity, scale and offset the animator sets.
class LaunchHUDAnimationHostView : public QWidget {
 public:
  explicit LaunchHUDAnimationHostView(QWidget* parent = nullptr);
  void install(LaunchHUDContainer* content);
  LaunchHUDContainer* contentSubview() const { return content_; }

  double cardOpacity() const { return opacity_; }
  hud::CardTransform cardTransform() const { return transform_; }
  void setCardOpacity(double opacity);
  void setCardTransform(hud::CardTransform transform);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  LaunchHUDContainer* content_ = nullptr;
  double opacity_ = 1.0;
  hud::CardTransform transform_;
};

enum class DimPurpose { loading, totalError };

// One per screen, just below the card: darkens the screen while a launch runs or after it failed.
// While loading it swallows clicks under a forbidden cursor; after a failure a click acts on the card.
class DimOverlayWindow : public QWidget {
 public:
  DimOverlayWindow(QScreen* screen, std::function<void()> onCardClick);
  void setPurpose(DimPurpose purpose);
  DimPurpose purpose() const { return purpose_; }
  double dimOpacity() const { return opacity_; }
  void setDimOpacity(double opacity);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  std::function<void()> onCardClick_;
  DimPurpose purpose_ = DimPurpose::loading;
  double opacity_ = 0;
};

// Drives the host view's animations under the "hud.opacity" and "hud.transform" slots.
class LaunchHUDAnimationController {
 public:
  LaunchHUDAnimationController(LaunchHUDAnimationHostView& host, std::function<bool()> reduceMotion);

  void resetToRest();
  void animateIn();
  void playTerminalBeat();
  // `completion` runs once the exit has ended (or was replaced by a new show).
  void animateOut(std::function<void()> completion);
  // Sets the dims' opacity at once, dropping their running fades.
  static void setDimOpacity(const std::vector<class DimOverlayWindow*>& dims, double opacity);

 private:
  void run(const hud::CardMotion& motion, std::function<void()> completion);

  LaunchHUDAnimationHostView& host_;
  std::function<bool()> reduceMotion_;
};

}  // namespace lw

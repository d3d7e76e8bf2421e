/*
 * Builds the closing slide: an animation or a still symbol, a title, a message with the version
 * and, if there is an action, a button for it. Pressing the button goes through handleCTATap() to
 * the free function of the same name, which reports, acts and dismisses. The environment is kept
 * by reference and its actions are read at the moment of the press, so it must outlive the slide.
 */
#include "onboarding/whatsnew/get_started_slide.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/string_table.h"
#include "onboarding/whatsnew/vector_animation_view.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {
QString qs(const std::string& text) { return QString::fromStdString(text); }

// Sizes are in pixels, so these labels keep their height whatever the application's font size is.
QLabel* sizedLabel(const QString& text, const char* name, int pixelSize, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  return label;
}
}  // namespace

GetStartedSlide::GetStartedSlide(std::string version, std::optional<GetStartedAction> action,
                                 std::function<void(const std::string&)> onCTATapped, std::function<void()> onDismiss,
                                 const WhatsNewEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      action_(std::move(action)),
      onCTATapped_(std::move(onCTATapped)),
      onDismiss_(std::move(onDismiss)),
      environment_(environment) {
  setObjectName("getStartedSlide");
  const StringTable& strings = environment.strings;
  // An unset function counts as no reduced motion. The answer is read once for the symbol below,
  // while the animation view receives the function itself.
  const bool reduceMotion = environment.reduceMotion && environment.reduceMotion();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(40, 20, 40, 0);
  column->setSpacing(20);
  // This stretch and the equal one at the end share the spare height, which keeps the content in
  // the middle.
  column->addStretch(1);

  // The animation and, over it, the symbol that takes its place under reduce motion.
  auto* hero = new QWidget(this);
  hero->setObjectName("hero");
  hero->setFixedSize(128, 128);
  auto* stack = new QGridLayout(hero);
  stack->setContentsMargins(0, 0, 0, 0);
  animation_ = new VectorAnimationView(environment.resources / "animations" / (std::string(kAnimationName) + ".json"),
                                       environment.reduceMotion, hero);
  stack->addWidget(animation_, 0, 0);
  auto* sparkles = new QLabel(hero);
  sparkles->setObjectName("sparkles");
  sparkles->setAlignment(Qt::AlignCenter);
  sparkles->setPixmap(tintedSymbol("sparkles", 44, palette().color(QPalette::Highlight), devicePixelRatioF()));
  sparkles->setVisible(reduceMotion);
  // Both widgets go into cell (0, 0), so they overlap instead of sitting side by side. The symbol
  // is created later and is therefore drawn on top.
  stack->addWidget(sparkles, 0, 0);
  column->addWidget(hero, 0, Qt::AlignHCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  texts->addWidget(sizedLabel(qs(strings.text("whatsnew.getstarted.title", "You're all set")), "getStartedTitle", 20,
                              QFont::Medium, this));
  // The version replaces %@: "2.1" gives "Enjoy the new Larchwise 2.1." followed by the rest of
  // the sentence.
  auto* message = sizedLabel(qs(formatString(strings.text("whatsnew.getstarted.desc",
                                                          "Enjoy the new Larchwise %@. Jump in when you're ready."),
                                             {version})),
                             "getStartedMessage", 14, QFont::Normal, this);
  message->setForegroundRole(QPalette::PlaceholderText);
  message->setMaximumWidth(280);
  texts->addWidget(message, 0, Qt::AlignHCenter);
  column->addLayout(texts);

  // Without an action there is neither a button nor its spacing, and handleCTATap() does nothing.
  if (action_) {
    column->addSpacing(8);
    auto* cta = new QPushButton(qs(ctaLabel(*action_, strings)), this);
    cta->setObjectName("cta");
    cta->setCursor(Qt::PointingHandCursor);
    const QColor accent = palette().color(QPalette::Highlight);
    QFont font = cta->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    cta->setFont(font);
    // Each arg() fills the lowest marker still left, so the calls must stay in this order. An
    // accent of #3366cc gives that text colour on rgba(51, 102, 204, 26), the same colour at about
    // a tenth of full opacity.
    cta->setStyleSheet(QString("QPushButton { color: %1; background: rgba(%2, %3, %4, 26); border: none;"
                               " border-radius: 8px; padding: 8px 16px; }")
                           .arg(accent.name())
                           .arg(accent.red())
                           .arg(accent.green())
                           .arg(accent.blue()));
    connect(cta, &QPushButton::clicked, this, &GetStartedSlide::handleCTATap);
    column->addWidget(cta, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

void GetStartedSlide::handleCTATap() {
  // The lw:: is needed: inside the class the plain name finds this member, which takes no
  // arguments, and hides the free function.
  if (action_) lw::handleCTATap(*action_, environment_.actions, onCTATapped_, onDismiss_);
}

}  // namespace lw

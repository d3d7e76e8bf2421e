/*
 * Lays out a fixed-size dialog of header, page stack and footer and keeps it in step with pager_,
 * which holds the current index. The buttons, and unmodified arrow keys caught by an
 * application-wide event filter, ask the pager to move; its index callback then runs showPage,
 * which builds a new page, drops the old one and refreshes the footer. Closing runs the other way
 * round: a close request goes to the pager, and the dialog hides when a change notice from the
 * manager finds it no longer presented.
 */
#include "onboarding/whatsnew/whats_new_view.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/string_table.h"
#include "onboarding/whatsnew/feature_slide.h"
#include "onboarding/whatsnew/get_started_slide.h"
#include "onboarding/whatsnew/progress_dots.h"
#include "ui/common/symbol_icon.h"
#include "ui/main/whats_new_manager.h"

namespace lw {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A Plain frame is drawn in the widget's foreground role, so choosing Mid gives a quiet line that
// follows the palette.
QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

// Milliseconds and pixels. The fade and the slide share the duration, so they end together and one
// finished signal covers both.
constexpr int kTransitionMs = 250;
constexpr int kTransitionShift = 24;

}  // namespace

// The entry is moved into pager_, so the body reads the version back from there and not from the
// emptied parameter.
WhatsNewView::WhatsNewView(WhatsNewManager& manager, WhatsNewVersion entry, const WhatsNewEnvironment& environment,
                           QWidget* parent)
    : QDialog(parent), manager_(manager), environment_(environment), pager_(manager, std::move(entry)) {
  setObjectName("whatsNewSheet");
  setWindowModality(Qt::WindowModal);
  setFixedSize(kWidth, kHeight);
  setWindowTitle(
      qs(formatString(environment_.strings.text("whatsnew.header.versionedTitle", "What's New in Larchwise %@",
                                                "What's New sheet title, %@ is the app version"),
                      {pager_.entry().version})));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Comes after setWindowTitle, because the header's label copies windowTitle().
  column->addWidget(buildHeader());
  column->addWidget(divider(this));
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("pages");
  column->addWidget(pages_, 1);
  column->addWidget(divider(this));
  column->addWidget(buildFooter());

  // Set only after pages_ and the footer widgets exist, because showPage uses them all. The first
  // page is then shown by hand, without the transition.
  pager_.setOnIndexChanged([this] { showPage(true); });
  showPage(false);
  // Calls QDialog::done directly because reject() is overridden to ask the pager to close, which
  // would not hide the dialog. The isVisible() test keeps later change notices from finishing a
  // sheet that is already hidden.
  managerChanges_ = manager_.observeChanges([this] {
    if (!manager_.isPresented() && isVisible()) QDialog::done(QDialog::Rejected);
  });
  // Arrow keys page wherever the focus is in the sheet; buttons would take them for focus moves.
  qApp->installEventFilter(this);
}

// The application object outlives the sheet, and eventFilter uses pager_, so the filter comes off
// before the members are destroyed.
WhatsNewView::~WhatsNewView() { qApp->removeEventFilter(this); }

QWidget* WhatsNewView::buildHeader() {
  auto* header = new QWidget(this);
  header->setObjectName("header");
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(28, 20, 28, 20);
  row->setSpacing(16);
  auto* title = new QLabel(windowTitle(), header);
  title->setObjectName("title");
  QFont font = title->font();
  // Scales the platform's own label size, so a 10 pt font gives a 14 pt title.
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  row->addWidget(title);
  row->addStretch(1);
  auto* close = new QToolButton(header);
  close->setObjectName("close");
  close->setIcon(symbolIcon("xmark"));
  close->setAutoRaise(true);
  // The button can be reached with Tab, but a click on it does not take the focus.
  close->setFocusPolicy(Qt::TabFocus);
  close->setAccessibleName(qs(environment_.strings.text("whatsnew.close", "Close", "Close button")));
  close->setToolTip(close->accessibleName());
  connect(close, &QToolButton::clicked, this, [this] { pager_.close(); });
  row->addWidget(close);
  return header;
}

QWidget* WhatsNewView::buildFooter() {
  const StringTable& strings = environment_.strings;
  auto* footer = new QWidget(this);
  footer->setObjectName("footer");
  // Back and Next have the same stretch of 1 on either side of the unstretched dots, which holds
  // the dots near the middle when the Next text changes to Done.
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(28, 14, 28, 14);

  // Back keeps its place on the first page, where it is hidden.
  back_ = new QPushButton(symbolIcon("chevron.left"), qs(strings.text("whatsnew.back", "Back", "Back button")), footer);
  back_->setObjectName("back");
  // Push buttons in a dialog are auto-default, so a focused Back would otherwise take Return away
  // from Next.
  back_->setAutoDefault(false);
  QSizePolicy keep = back_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  back_->setSizePolicy(keep);
  connect(back_, &QPushButton::clicked, this, [this] { pager_.showPrevious(); });
  row->addWidget(back_, 1, Qt::AlignLeft);

  // The dots alone tell the page: a second count beside each feature's own "FEATURE 1 OF 3" would
  // count the closing page too and disagree with it.
  auto* centre = new QVBoxLayout;
  dots_ = new ProgressDots(pager_.totalSlides(), pager_.currentIndex(), strings, footer);
  centre->addWidget(dots_, 0, Qt::AlignHCenter);
  row->addLayout(centre);

  next_ = new QPushButton(footer);
  next_->setObjectName("next");
  next_->setDefault(true);
  next_->setLayoutDirection(Qt::RightToLeft);  // the chevron after the text
  connect(next_, &QPushButton::clicked, this, [this] { pager_.showNextOrFinish(); });
  row->addWidget(next_, 1, Qt::AlignRight);
  return footer;
}

QWidget* WhatsNewView::currentPage() const { return pages_->currentWidget(); }

// Builds the page for the pager's current index, swaps it in and updates the footer before any
// animation starts. The pager must already hold the new index when this runs.
void WhatsNewView::showPage(bool animated) {
  const int index = pager_.currentIndex();
  const WhatsNewVersion& entry = pager_.entry();
  QWidget* page = nullptr;
  if (pager_.isClosingPage(index)) {
    page = new GetStartedSlide(
        entry.version, entry.getStartedAction, [this](const std::string& type) { pager_.recordCtaClicked(type); },
        [this] { pager_.finishFromClosingSlide(); }, environment_, pages_);
  } else {
    // The index counts from 0 and the slide's number from 1: with three features, index 0 is shown
    // as 1 of 3. Any index that is not the closing page must lie within entry.features.
    page = new FeatureSlide(entry.features[static_cast<std::size_t>(index)], index + 1, pager_.featureCount(),
                            environment_, pages_);
  }
  // Each visit starts afresh: the page that leaves goes, with its player.
  QWidget* old = pages_->currentWidget();
  // The old page has to be fetched before this call: an empty stack makes its first widget
  // current, so on the first visit a later look would return the new page, which would then be
  // removed and deleted.
  pages_->addWidget(page);
  pages_->setCurrentWidget(page);
  if (old) {
    pages_->removeWidget(old);
    // Deletion waits for the event loop, so an event still being handled by one of the old page's
    // widgets can finish first.
    old->deleteLater();
  }
  updateFooter();
  if (!animated) return;

  // The new page fades in while it moves in from the trailing edge.
  auto* fade = new QGraphicsOpacityEffect(page);
  fade->setOpacity(0);
  page->setGraphicsEffect(fade);
  // The page owns the group, so paging on in the middle of a transition destroys the animation
  // together with the page it moves.
  auto* group = new QParallelAnimationGroup(page);
  auto* opacity = new QPropertyAnimation(fade, "opacity", group);
  opacity->setDuration(kTransitionMs);
  opacity->setStartValue(0.0);
  opacity->setEndValue(1.0);
  opacity->setEasingCurve(QEasingCurve::InOutQuad);
  auto* move = new QPropertyAnimation(page, "pos", group);
  move->setDuration(kTransitionMs);
  // The start is measured from the place the stack gave the page: a page at x 0 starts at 24 and
  // ends at 0.
  move->setStartValue(page->pos() + QPoint(kTransitionShift, 0));
  move->setEndValue(page->pos());
  move->setEasingCurve(QEasingCurve::InOutQuad);
  group->addAnimation(opacity);
  group->addAnimation(move);
  // Videos draw into windows of their own, which an effect would hide: it goes once the page is in.
  connect(group, &QParallelAnimationGroup::finished, page, [page] { page->setGraphicsEffect(nullptr); });
  // The group deletes itself after finishing, taking both child animations with it.
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

void WhatsNewView::updateFooter() {
  const StringTable& strings = environment_.strings;
  const int index = pager_.currentIndex();
  back_->setVisible(index > 0);
  back_->setEnabled(index > 0);
  dots_->setCurrent(index);
  if (pager_.isLastSlide()) {
    next_->setText(qs(strings.text("whatsnew.done", "Done", "Last slide confirm")));
    // The same button serves each page, so the chevron must be cleared here; going back from the
    // last slide sets it again in the other branch.
    next_->setIcon(QIcon());
  } else {
    next_->setText(qs(strings.text("whatsnew.next", "Next", "Next button")));
    next_->setIcon(symbolIcon("chevron.right"));
  }
}

// Leaves out QDialog::reject on purpose: the sheet stays up until the manager's change notice
// calls done().
void WhatsNewView::reject() { pager_.close(); }

void WhatsNewView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, yet the pager hears of it a single time. The flag is set
  // before the call, so a nested show event cannot report it again.
  if (appeared_) return;
  appeared_ = true;
  pager_.appeared();
}

bool WhatsNewView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !isVisible()) return QDialog::eventFilter(watched, event);
  // The filter sees events for the whole application, including QWindow objects that get the key
  // before a widget does. Those fail the cast and pass through, as do widgets belonging to other
  // windows.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Arrow keys may carry the keypad modifier, so it is tolerated; with Shift, Ctrl or Alt held the
  // key keeps its usual meaning.
  if (key->modifiers() & ~Qt::KeypadModifier) return QDialog::eventFilter(watched, event);
  // The pager's answer becomes the filter's result: true stops the key here, false lets it go on
  // to the focused widget.
  if (key->key() == Qt::Key_Left) return pager_.handleLeftArrow();
  if (key->key() == Qt::Key_Right) return pager_.handleRightArrow();
  return QDialog::eventFilter(watched, event);
}

}  // namespace lw

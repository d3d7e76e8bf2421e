/*
 * Builds a form of shortcut recorders and, separately, the dialog that asks for a default set. The
 * page's rows come from shortcutPageRecorders, split by isCommon between a visible form and a
 * hidden one. The model hands out the validator and calls back when it changes, and the page
 * passes the new one on to its recorders. In the dialog, the inner view reports the answer by a
 * signal and the dialog ends with it as its result.
 */
#include "ui/tiling-extras/shortcut_prefs_page.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/tiling-extras/tiling_shortcut_recorder.h"

namespace lw {

namespace {
// The halves, corners, displays and size rows stay in view; the rest waits behind "show more".
bool isCommon(WindowAction a) {
  switch (a) {
    case WindowAction::leftHalf:
    case WindowAction::rightHalf:
    case WindowAction::centerHalf:
    case WindowAction::topHalf:
    case WindowAction::bottomHalf:
    case WindowAction::topLeft:
    case WindowAction::topRight:
    case WindowAction::bottomLeft:
    case WindowAction::bottomRight:
    case WindowAction::nextDisplay:
    case WindowAction::previousDisplay:
    case WindowAction::larger:
    case WindowAction::smaller:
    case WindowAction::maximize:
    case WindowAction::almostMaximize:
    case WindowAction::maximizeHeight:
    case WindowAction::center:
    case WindowAction::restore:
      return true;
    // A new action on the page lands behind the button unless it is listed above.
    default:
      return false;
  }
}

QString rowTitle(WindowAction a) {
  // These two titles take precedence over displayName; an action without a display name shows its
  // raw name.
  if (a == WindowAction::larger) return QObject::tr("Make Larger");
  if (a == WindowAction::smaller) return QObject::tr("Make Smaller");
  if (auto title = displayName(a)) return QString::fromStdString(*title);
  return QString::fromUtf8(name(a).data(), static_cast<int>(name(a).size()));
}
}  // namespace

PrefsViewController::PrefsViewController(Settings& settings, NotificationCenter& center, Executor& main,
                                         bool allowAnyShortcut, HotkeyBackend* backend, HotkeyRecorderHooks hooks,
                                         QWidget* parent)
    : QWidget(parent),
      showMoreButton_(new QPushButton(QString::fromUtf8(ShortcutPrefsModel::kShowMoreTitle), this)),
      additional_(new QWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  auto* common = new QFormLayout;
  auto* more = new QFormLayout(additional_);
  more->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(common);
  layout->addWidget(showMoreButton_, 0, Qt::AlignLeft);
  layout->addWidget(additional_);
  layout->addStretch();

  // Made before the recorders, which take their first validator from it. The callback walks the
  // map at the time of the call, so it reaches the recorders added below.
  model_ = std::make_unique<ShortcutPrefsModel>(center, allowAnyShortcut, backend, [this](const auto& validator) {
    for (auto& [action, view] : actionsToViews_) view->setValidator(validator);
  });
  for (const auto& r : shortcutPageRecorders()) {
    auto* view =
        new TilingShortcutRecorder(settings, main, std::string(name(r.action)), model_->validator(), hooks, this);
    view->setObjectName(r.outlet);
    (isCommon(r.action) ? common : more)->addRow(rowTitle(r.action), view);
    // A recorder missing from this map would keep its old validator after a change.
    actionsToViews_[r.action] = view;
  }
  additional_->setVisible(false);
  connect(showMoreButton_, &QPushButton::clicked, this, &PrefsViewController::toggleShowMore);
}

PrefsViewController::~PrefsViewController() = default;

void PrefsViewController::toggleShowMore() {
  // The toggle comes first, since additionalShown is read after it to match the new title.
  showMoreButton_->setText(QString::fromUtf8(model_->toggleShowMore().c_str()));
  additional_->setVisible(model_->additionalShown());
}

WelcomeViewController::WelcomeViewController(QWidget* parent)
    : QWidget(parent),
      recommended_(new QPushButton(tr("Recommended"), this)),
      classic_(new QPushButton(tr("Classic"), this)) {
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(tr("Which set of default keyboard shortcuts would you like to use?"), this);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(classic_);
  buttons->addWidget(recommended_);
  layout->addLayout(buttons);
  connect(recommended_, &QPushButton::clicked, this, [this] { emit chosen(welcome_response::recommended); });
  connect(classic_, &QPushButton::clicked, this, [this] { emit chosen(welcome_response::classic); });
}

WelcomeWindowController::WelcomeWindowController(QWidget* parent)
    : QDialog(parent), content_(new WelcomeViewController(this)) {
  setWindowTitle(tr("Default Shortcuts"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(content_);
  // Enter gives the recommended set, the same answer as reject.
  content_->recommendedButton()->setDefault(true);
  connect(content_, &WelcomeViewController::chosen, this, [this](int response) { done(response); });
}

// Ends with an answer in place of QDialog's own Rejected code, so the caller of exec need not
// handle a cancel.
void WelcomeWindowController::reject() { done(welcome_response::recommended); }

}  // namespace lw

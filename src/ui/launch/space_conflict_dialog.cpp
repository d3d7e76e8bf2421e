/*
 * Puts the question about applications found on another Desktop on screen and turns clicks and
 * keys into calls on SpaceConflictSheetModel, which holds the ticks and the answer. The presenter
 * builds a model around a callback, hands it to a new dialog and calls present(), which sizes,
 * places and shows it. Ticking a row writes to the model and refreshes the move button; the
 * buttons, Return and Escape all end in a model call followed by answered(). The callback
 * schedules the dialog for deletion before it passes the decision on, so an answered dialog is
 * hidden first and destroyed later.
 */
#include "ui/launch/space_conflict_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/common/app_icon_provider.h"

namespace lw {

namespace {

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Interpolates each channel linearly: 0 gives a, 1 gives b, and the result is opaque. With a white
// window and black text, 0.12 gives 1 + (0 - 1) * 0.12 = 0.88 per channel, a light grey.
QColor mixed(const QColor& a, const QColor& b, double towardB) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * towardB),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * towardB),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * towardB));
}

// The window's text on a background tinted from the window's own colour, so the text stands out in
// light and dark palettes alike; never a colour lightened into its own background.
QLabel* chip(const QString& text, const QColor& foreground, const QColor& background, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(8);
  font.setWeight(QFont::Medium);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 2px 6px; }")
                           .arg(foreground.name(), background.name()));
  return label;
}

}  // namespace

// The model must not be null, since the title is read from it at once. The constructor builds the
// whole sheet but neither positions nor shows it; present() does that.
SpaceConflictDialog::SpaceConflictDialog(std::unique_ptr<SpaceConflictSheetModel> model, Options options,
                                         QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      model_(std::move(model)),
      options_(std::move(options)) {
  setModal(false);
  setWindowTitle(QString::fromStdString(model_->title()));
  setFixedWidth(static_cast<int>(SpaceConflictSheetModel::kWidth));
  setMinimumHeight(320);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* header = new QVBoxLayout;
  header->setContentsMargins(20, 20, 20, 14);
  header->setSpacing(8);
  header->addWidget(secondaryLabel(QString::fromStdString(model_->explanationText()), this));
  if (auto note = model_->automaticMoveNote()) header->addWidget(secondaryLabel(QString::fromStdString(*note), this));
  root->addLayout(header);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The rows are kept to the width of the viewport, so long reasons wrap instead of scrolling
  // sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows = new QWidget(scroll);
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(20, 4, 20, 4);
  rowsLayout->setSpacing(6);
  const QPalette colors = palette();
  const QColor fromText = colors.color(QPalette::WindowText);
  const QColor fromBackground = mixed(colors.color(QPalette::Window), fromText, 0.12);
  for (const auto& conflict : model_->conflicts()) {
    auto* row = new QFrame(rows);
    row->setFrameShape(QFrame::StyledPanel);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    auto* box = new QCheckBox(row);
    box->setChecked(model_->isTicked(conflict.id));
    box->setAccessibleName(QString::fromStdString(conflict.appName));
    // Connected after the initial setChecked(), because refreshMoveButton() uses move_, which is
    // still null while the rows are being built. The id is copied, so the handler does not depend
    // on the loop's reference.
    connect(box, &QCheckBox::toggled, this, [this, id = conflict.id](bool on) {
      model_->setTicked(id, on);
      refreshMoveButton();
    });
    // Kept in row order, as present() focuses the first one. The row owns the box; the vector only
    // points to it.
    rowBoxes_.push_back(box);
    line->addWidget(box, 0, Qt::AlignTop);
    auto* icon = new QLabel(row);
    icon->setFixedSize(28, 28);
    icon->setPixmap(AppIconProvider::iconNamed(conflict.appIcon).pixmap(28, 28));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* name = new QLabel(QString::fromStdString(conflict.appName), row);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    text->addWidget(name);
    auto path = SpaceConflictSheetModel::pathLabels(conflict);
    // An empty starting label leaves out both chips and the arrow, so the row shows just the name
    // and any reasons.
    if (!path.from.empty()) {
      auto* move = new QHBoxLayout;
      move->setSpacing(4);
      auto* from = chip(QString::fromStdString(path.from), fromText, fromBackground, row);
      from->setObjectName("fromChip");
      move->addWidget(from);
      move->addWidget(new QLabel(QStringLiteral("→"), row));
      auto* to = chip(QString::fromStdString(path.to), fromText,
                      mixed(colors.color(QPalette::Window), colors.color(QPalette::Highlight), 0.25), row);
      to->setObjectName("toChip");
      move->addWidget(to);
      move->addStretch();
      text->addLayout(move);
    }
    auto reasons = SpaceConflictSheetModel::reasons(conflict);
    // Two reasons "A" and "B" become "A · B"; with no reasons the row gets no label. Unless the
    // indicator is clean, a warning sign goes in front, red for definitelyUnsaved and orange for
    // any other value. That sign is markup, so the reasons are escaped before it is prepended and
    // a "<" in them stays a character.
    if (!reasons.empty()) {
      QString joined;
      for (const auto& r : reasons)
        joined += (joined.isEmpty() ? QString() : QStringLiteral(" · ")) + QString::fromStdString(r);
      if (conflict.unsavedIndicator != UnsavedIndicator::clean)
        joined = (conflict.unsavedIndicator == UnsavedIndicator::definitelyUnsaved
                      ? QStringLiteral("<span style='color:red'>⚠</span> ")
                      : QStringLiteral("<span style='color:orange'>⚠</span> ")) +
                 joined.toHtmlEscaped();
      auto* why = secondaryLabel(joined, row);
      QFont small = why->font();
      small.setPointSizeF(small.pointSizeF() - 1);
      why->setFont(small);
      text->addWidget(why);
    }
    line->addLayout(text, 1);
    rowsLayout->addWidget(row);
  }
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  rowsLayout->addStretch();
  scroll->setWidget(rows);
  root->addWidget(scroll, 1);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  root->addWidget(divider);
  auto* always = new QCheckBox(tr("Always do this for this workspace — change it later in its settings"), this);
  connect(always, &QCheckBox::toggled, this, [this](bool on) { model_->setDontAskAgain(on); });
  auto* alwaysRow = new QHBoxLayout;
  alwaysRow->setContentsMargins(20, 12, 20, 0);
  alwaysRow->addWidget(always);
  alwaysRow->addStretch();
  root->addLayout(alwaysRow);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 14, 20, 14);
  buttons->setSpacing(8);
  buttons->addStretch();
  cancel_ = new QPushButton(tr("Cancel"), this);
  skipAll_ = new QPushButton(tr("Skip All"), this);
  move_ = new QPushButton(this);
  // Qt makes buttons in a dialog auto-default, so a focused Cancel or Skip All would take over
  // Return. Turning that off leaves Move as the one default button.
  for (auto* b : {cancel_, skipAll_}) b->setAutoDefault(false);
  move_->setDefault(true);
  buttons->addWidget(cancel_);
  buttons->addWidget(skipAll_);
  buttons->addWidget(move_);
  root->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(skipAll_, &QPushButton::clicked, this, [this] {
    model_->skipAll();
    answered();
  });
  // The dialog closes only if the model counts the question as answered after the move; otherwise
  // it stays open with its rows unchanged.
  connect(move_, &QPushButton::clicked, this, [this] {
    model_->moveSelected();
    if (model_->answered()) answered();
  });
  // Gives the move button its first text and state, as it was created without either.
  refreshMoveButton();
}

SpaceConflictDialog::~SpaceConflictDialog() = default;

// Runs after each tick, since both title and state come from the model. Once answered, the button
// stays disabled even though rows are still ticked.
void SpaceConflictDialog::refreshMoveButton() {
  move_->setText(QString::fromStdString(model_->moveButtonTitle()));
  move_->setEnabled(model_->moveEnabled() && !model_->answered());
}

// Disables the buttons before hiding, so no second answer can come from a click. It does not
// delete the dialog; the presenter's callback arranges that.
void SpaceConflictDialog::answered() {
  for (auto* b : {cancel_, skipAll_, move_}) b->setEnabled(false);
  hide();
}

// Escape and the close button reach this override through QDialog. The base reject() is not
// called, so QDialog's rejected and finished signals are not emitted from here; the outcome
// travels through the model instead.
void SpaceConflictDialog::reject() {
  model_->cancel();
  answered();
}

// Catches Return and Enter before QDialog can handle them and accepts them even when nothing is
// ticked. Other keys go on to the base class, which turns Escape into reject().
void SpaceConflictDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Return moves only while a row is ticked; otherwise it does nothing at all.
    if (model_->moveEnabled()) move_->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void SpaceConflictDialog::present() {
  // The card's screen is optional twice over: the function may be unset, or it may return null.
  // Either way the primary screen is used.
  QScreen* screen = options_.cardScreen ? options_.cardScreen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  std::optional<Rect> visible;
  if (screen) {
    QRect g = screen->availableGeometry();
    visible = Rect{double(g.x()), double(g.y()), double(g.width()), double(g.height())};
  }
  // Without a screen, visible stays empty: the height is still computed, but the position is left
  // to the window system.
  const int height = static_cast<int>(
      SpaceConflictSheetModel::panelHeight(model_->conflicts(), model_->movingWithoutAsking(), visible));
  resize(static_cast<int>(SpaceConflictSheetModel::kWidth), height);
  if (visible) {
    Point origin = SpaceConflictSheetModel::panelOrigin({SpaceConflictSheetModel::kWidth, double(height)}, *visible);
    move(static_cast<int>(origin.x), static_cast<int>(origin.y));
  }
  show();
  raise();
  // The question takes the keyboard, so Return and Escape answer it without a click first; with no
  // row ticked, Space ticks the first.
  activateWindow();
  // A disabled button cannot take the focus, so with nothing to move it goes to the first row's
  // box.
  if (move_->isEnabled())
    move_->setFocus(Qt::ActiveWindowFocusReason);
  else if (!rowBoxes_.empty())
    rowBoxes_.front()->setFocus(Qt::ActiveWindowFocusReason);
  if (options_.makeSticky) options_.makeSticky(*this);
}

// The dialog has no parent, so no other widget deletes it; its life ends through the callback
// given to the model.
void QtSpaceConflictPresenter::present(const std::string& profileName, const std::vector<SpaceConflict>& conflicts,
                                       int movingWithoutAsking, std::function<void(SpaceConflictDecision)> completion) {
  // Each answer lets its own dialog go, whichever question is current by then.
  auto dialog = std::make_shared<QPointer<SpaceConflictDialog>>();
  // The model needs its callback before the dialog exists, so the callback shares a holder that is
  // filled just after construction. Being a QPointer, it turns null if the dialog is destroyed
  // some other way.
  auto model = std::make_unique<SpaceConflictSheetModel>(
      profileName, conflicts, movingWithoutAsking,
      [dialog, completion = std::move(completion)](SpaceConflictDecision decision) {
        // Deletion is deferred because the callback may run inside the dialog's own click handler
        // or reject(), which still use the object afterwards.
        if (*dialog) (*dialog)->deleteLater();
        completion(std::move(decision));
      });
  *dialog = new SpaceConflictDialog(std::move(model), options_);
  current_ = *dialog;
  current_->present();
}

// An answered dialog lives on until its deferred deletion, so a non-null pointer is not enough to
// tell that the question is still open.
void QtSpaceConflictPresenter::withdraw() {
  if (current_ && !current_->model().answered()) current_->reject();
}

}  // namespace lw

/*
 * Draws a quick link as a flat button made of labels and connects its click to the model. The
 * model does the firing and calls back into the row to minimise the window, restore it and present
 * the alert. On a failure the window is restored first, then presentAlert reads the link's name
 * and the reason back from the model. The alert deletes itself when closed, and the next failure
 * builds a new one.
 */
#include "ui/main/quick_link_sidebar_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

// A string_view need not end in a null character, so the length is passed along.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The tint and pixel ratio are read from the parent once, here; the pixmap does not follow a later
// change of palette or screen.
QLabel* symbolLabel(std::string_view name, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(
      tintedSymbol(name, size, parent->palette().color(QPalette::PlaceholderText), parent->devicePixelRatioF()));
  return label;
}

// The window the row lives in; restored to the state it had before it was minimised.
void restore(QWidget* window) {
  if (!window) return;
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

// The callbacks look up window() when they run, not now: the row may be placed in its real window
// only after construction. The link is moved into the model, so the body reads it back from there.
QuickLinkSidebarRow::QuickLinkSidebarRow(QuickLink link, std::vector<ApplicationInfo> profileApplications,
                                         DeeplinkLauncher& launcher, Executor& mainExecutor, QWidget* parent)
    : QPushButton(parent),
      model_(std::move(link), std::move(profileApplications),
             {launcher, mainExecutor, [this] { window()->showMinimized(); }, [this] { restore(window()); },
              [this] { presentAlert(); }}) {
  setObjectName("quickLinkRow");
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setToolTip(qtext(model_.quickLink().url));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(8);
  auto* icon = symbolLabel(model_.iconName(), 16, this);
  icon->setObjectName("icon");
  icon->setFixedSize(20, 20);
  layout->addWidget(icon);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new QLabel(qtext(model_.quickLink().name), this);
  name->setObjectName("name");
  QFont nameFont = name->font();
  nameFont.setPointSizeF(13);
  name->setFont(nameFont);
  texts->addWidget(name);
  auto* category = new QLabel(qtext(QuickLinkSidebarRowModel::categoryLabel(model_.quickLink().category)), this);
  category->setObjectName("category");
  QFont categoryFont = category->font();
  categoryFont.setPointSizeF(11);
  category->setFont(categoryFont);
  category->setForegroundRole(QPalette::PlaceholderText);
  texts->addWidget(category);
  layout->addLayout(texts, 1);

  // An unpinned link gets no label at all, so its texts use the full width.
  if (model_.showsPin()) {
    auto* pin = symbolLabel(QuickLinkSidebarRowModel::kPinSymbol, 9, this);
    pin->setObjectName("pin");
    layout->addWidget(pin, 0, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The whole row, blank space included, is the button.
  for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);

  connect(this, &QPushButton::clicked, this, [this] { model_.fire(); });
}

QuickLinkSidebarRow::~QuickLinkSidebarRow() = default;

QMessageBox* QuickLinkSidebarRow::alert() const { return alert_; }

// The button has no text or icon of its own, so QPushButton's hint would ignore the labels; the
// layout knows their size.
QSize QuickLinkSidebarRow::sizeHint() const { return layout()->sizeHint(); }

void QuickLinkSidebarRow::presentAlert() {
  // A second failure while the alert is up shows the new reason in it.
  if (!alert_) {
    // Deleted on close, which also clears the QPointer; that is how the test above tells an open
    // alert from a finished one.
    alert_ = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::NoButton, this);
    alert_->setObjectName("fireErrorAlert");
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    // The only button is both escape and default, so Escape and Return dismiss the alert just as a
    // click does.
    QPushButton* ok = alert_->addButton(tr("OK"), QMessageBox::RejectRole);
    alert_->setEscapeButton(ok);
    alert_->setDefaultButton(ok);
    // Every way of finishing the alert resets the model's showing flag.
    connect(alert_, &QMessageBox::finished, this, [this] { model_.closeAlert(); });
  }
  const QString title = tr("Couldn't open \"%1\"").arg(qtext(model_.quickLink().name));
  alert_->setWindowTitle(title);
  alert_->setText(title);
  alert_->setInformativeText(qtext(model_.alertMessage()));
  // open() returns at once and does not block the caller as exec() would; on an alert already up
  // it leaves the new texts showing.
  alert_->open();
}

}  // namespace lw

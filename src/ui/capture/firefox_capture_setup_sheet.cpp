#include "ui/capture/firefox_capture_setup_sheet.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

// Moves the window it sits in; the window's own background never starts a move.
class FirefoxSetupDragArea final : public QWidget {
 public:
  explicit FirefoxSetupDragArea(QWidget* parent) : QWidget(parent) {
    setFixedSize(160, 44);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QObject::tr("Drag to move this window"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton)
      if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
  }
};

QLabel* wrapping(const QString& text, QWidget* parent, qreal scale = 1.0) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  if (scale != 1.0) {
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
  }
  return label;
}

QPixmap firefoxIcon(QWidget* widget) {
  for (const char* name : {"firefox-esr", "firefox"}) {
    QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull()) return icon.pixmap(44, 44);
  }
  return tintedSymbol("globe", 44, QColor(255, 149, 0), widget->devicePixelRatioF());
}

}  // namespace

FirefoxCaptureSetupSheet::FirefoxCaptureSetupSheet(FirefoxSetupSheetModel::Dependencies deps, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<FirefoxSetupSheetModel>(std::move(deps))) {
  setObjectName("firefoxCaptureSetupSheet");
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(26, 26, 26, 26);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(firefoxIcon(this));
  icon->setFixedSize(44, 44);
  header->addWidget(icon, 0, Qt::AlignTop);
  header->addWidget(new FirefoxSetupDragArea(this), 0, Qt::AlignTop);
  header->addStretch(1);
  status_ = new QLabel(this);
  status_->setObjectName("firefoxSetupStatus");
  header->addWidget(status_, 0, Qt::AlignTop);
  auto* close = new QToolButton(this);
  close->setIcon(symbolIcon("xmark"));
  close->setAutoRaise(true);
  close->setFixedSize(26, 26);
  close->setAccessibleName(tr("Cancel capture"));
  close->setToolTip(tr("Cancel capture"));
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);
  column->addSpacing(18);

  title_ = new QLabel(this);
  title_->setObjectName("firefoxSetupTitle");
  QFont titleFont = title_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  title_->setWordWrap(true);
  column->addWidget(title_);
  column->addSpacing(8);
  subtitle_ = wrapping({}, this);
  subtitle_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(subtitle_);
  column->addSpacing(20);

  skipNote_ = new QFrame(this);
  auto* skip = new QHBoxLayout(skipNote_);
  skip->setContentsMargins(14, 14, 14, 14);
  skip->setSpacing(10);
  auto* pointer = new QLabel(skipNote_);
  pointer->setPixmap(tintedSymbol("cursorarrow.click", 16, palette().color(QPalette::PlaceholderText)));
  skip->addWidget(pointer, 0, Qt::AlignTop);
  auto* skipText = new QVBoxLayout;
  skipText->setSpacing(4);
  skipText->addWidget(wrapping(tr("Prefer to skip it?"), skipNote_, 0.9));
  skipText->addWidget(wrapping(
      tr("Firefox tabs won\u2019t be captured. You can still add URLs manually and restore them."), skipNote_, 0.9));
  skip->addLayout(skipText, 1);
  column->addWidget(skipNote_);

  messageRow_ = new QWidget(this);
  auto* messageLayout = new QHBoxLayout(messageRow_);
  messageLayout->setContentsMargins(0, 18, 0, 14);
  auto* info = new QLabel(messageRow_);
  info->setPixmap(tintedSymbol("info.circle", 12, palette().color(QPalette::PlaceholderText)));
  messageLayout->addWidget(info, 0, Qt::AlignTop);
  message_ = wrapping({}, messageRow_, 0.85);
  message_->setObjectName("firefoxSetupMessage");
  messageLayout->addWidget(message_, 1);
  column->addWidget(messageRow_);

  column->addSpacing(18);
  column->addWidget(wrapping(tr("What does the extension access?"), this, 0.85));
  column->addSpacing(6);
  column->addWidget(wrapping(tr("Reads open tab URLs to capture your workspace and avoid duplicate tabs during "
                                "Restore. Shares them with Larchwise on this computer. Private windows and internal "
                                "Firefox pages are excluded."),
                             this, 0.85));
  column->addSpacing(20);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  column->addSpacing(16);
  dontAsk_ = new QCheckBox(tr("Don\u2019t ask again"), this);
  dontAsk_->setChecked(model_->hidePrompt());
  column->addWidget(dontAsk_);
  column->addSpacing(16);
  column->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  withoutTabs_ = new QPushButton(tr("Capture Without Tabs"), this);
  withoutTabs_->setAccessibleName(tr("Capture without Firefox tabs"));
  withoutTabs_->setAutoDefault(false);
  buttons->addWidget(withoutTabs_);
  buttons->addStretch(1);
  primary_ = new QPushButton(this);
  primary_->setObjectName("firefoxSetupPrimary");
  primary_->setDefault(true);
  buttons->addWidget(primary_);
  column->addLayout(buttons);

  connect(close, &QToolButton::clicked, this, [this] { model_->cancel(); });
  connect(withoutTabs_, &QPushButton::clicked, this, [this] { model_->captureWithoutTabs(); });
  connect(primary_, &QPushButton::clicked, this, [this] { model_->primaryAction(); });
  connect(dontAsk_, &QCheckBox::toggled, this, [this](bool on) { model_->setHidePrompt(on); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { model_->cancel(); });
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* ret = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(ret, &QShortcut::activated, this, [this] { model_->primaryAction(); });
  }
  subscription_ = model_->observe([this] { render(); });
  render();
}

FirefoxCaptureSetupSheet::~FirefoxCaptureSetupSheet() { subscription_.cancel(); }

void FirefoxCaptureSetupSheet::render() {
  using State = FirefoxSetupSheetModel::State;
  const State state = model_->state();
  status_->setText(QString::fromStdString(model_->statusText()));
  title_->setText(QString::fromStdString(model_->title()));
  subtitle_->setText(QString::fromStdString(model_->subtitle()));
  skipNote_->setVisible(state == State::intro);
  dontAsk_->setVisible(state == State::intro);
  messageRow_->setVisible(model_->message().has_value());
  message_->setText(QString::fromStdString(model_->message().value_or("")));
  primary_->setText(QString::fromStdString(model_->primaryLabel()));
  primary_->setIcon(state == State::intro ? symbolIcon("arrow.up.right") : QIcon());
  primary_->setLayoutDirection(state == State::intro ? Qt::RightToLeft : Qt::LeftToRight);
  setFixedHeight(model_->height());
}

}  // namespace lw

/*
 * Builds a centred column with a symbol, a title, a short explanation and two buttons. The
 * constructor does all the work: each action it receives moves into the click connection of its
 * button and is kept nowhere else. What capturing and creating do is up to whoever constructs the
 * widget.
 */
#include "ui/main/first_workspace_empty_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/capture/capture_controls.h"
#include "ui/common/onboarding_style.h"
#include "ui/common/symbol_icon.h"

namespace lw {

FirstWorkspaceEmptyState::FirstWorkspaceEmptyState(std::function<void()> onCaptureCurrentSetup,
                                                   std::function<void()> onCreateManually, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  // Paired with the stretch added last, this keeps the content vertically centred whatever the
  // pane's height.
  layout->addStretch();
  auto* symbol = new QLabel(this);
  symbol->setObjectName("symbol");
  symbol->setAlignment(Qt::AlignCenter);
  symbol->setPixmap(tintedSymbol("square.stack.3d.up", 48, toneColor(this, Tone::secondary), devicePixelRatioF()));
  layout->addWidget(symbol);
  auto* title = new QLabel(tr("Create your first workspace"), this);
  title->setObjectName("title");
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  // The title scales from the font it already has, so a 10 pt font gives 14 pt.
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title);
  auto* description = new QLabel(tr("A workspace saves apps, browser profiles, windows, and Desktops."), this);
  description->setAlignment(Qt::AlignCenter);
  description->setWordWrap(true);
  layout->addWidget(description);

  auto* capture = new QPushButton(tr("Capture Current Setup"), this);
  capture->setObjectName("captureButton");
  capture->setDefault(true);
  applyCapturePrimaryButtonStyle(capture, true);
  capture->setAccessibleName(tr("Capture current setup as a new workspace"));
  auto* manual = new QPushButton(tr("Create Manually"), this);
  manual->setObjectName("createManuallyButton");
  manual->setAccessibleName(tr("Create a workspace manually"));
  // The lambda owns the action, which has been moved out of the parameter. Calling an empty
  // std::function throws, so the test turns a click without an action into a no-op.
  connect(capture, &QPushButton::clicked, this, [action = std::move(onCaptureCurrentSetup)] {
    if (action) action();
  });
  connect(manual, &QPushButton::clicked, this, [action = std::move(onCreateManually)] {
    if (action) action();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(capture);
  buttons->addWidget(manual);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addStretch();
}

}  // namespace lw

/*
 * Builds the step that records an optional shortcut for the selected workspace. The recorder view
 * works on a controller, which starts with the flow's shortcut and writes each change back to the
 * flow. In the other direction, flow notifications refresh the subtitle and the controller. The
 * view holds on to the controller, so the controller is created first and outlives it.
 */
#include "onboarding/shortcuts_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "hotkeys/hotkey_text.h"
#include "onboarding/onboarding_flow.h"
#include "ui/common/onboarding_style.h"
#include "ui/common/symbol_icon.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"
#include "ui/shortcuts/hotkey_recorder_view.h"

namespace lw {

ShortcutsStep::ShortcutsStep(OnboardingFlow& flow, Executor& main, const HotkeyRecorderHooks& hooks, QWidget* parent)
    : QWidget(parent), flow_(flow) {
  setObjectName("shortcutsStep");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);

  auto* header = new QVBoxLayout;
  header->setSpacing(8);
  header->addWidget(
      makeLabel(tr("Workspace shortcut (optional)"), "shortcutsTitle", 17, QFont::Medium, Tone::label, this));
  // Set here for the name known now; the subscription below sets it again when the workspace is
  // renamed.
  subtitle_ = makeLabel(subtitleFor(QString::fromStdString(flow.selectedWorkspaceName())), "shortcutsSubtitle", 13,
                        QFont::Normal, Tone::secondary, this);
  subtitle_->setWordWrap(true);
  // The name is typed by the user, and a QLabel guesses the format by default. As plain text, a
  // name such as <b>Mail</b> shows its tags instead of turning bold.
  subtitle_->setTextFormat(Qt::PlainText);
  header->addWidget(subtitle_);
  column->addLayout(header);

  auto* field = new QVBoxLayout;
  field->setSpacing(8);
  field->addWidget(makeLabel(tr("KEYBOARD SHORTCUT"), "shortcutCaption", 11, QFont::DemiBold, Tone::secondary, this));
  // Starting from the flow's value is what brings a recorded shortcut back when the step is built
  // again. The callback stores each change in the flow, an empty optional included.
  controller_ = std::make_unique<HotkeyRecorderController>(
      main, hooks, flow.selectedWorkspaceShortcut(),
      [this](const std::optional<std::string>& shortcut) { flow_.setSelectedWorkspaceShortcut(shortcut); });
  recorder_ = new HotkeyRecorderView(*controller_, this);
  field->addWidget(recorder_);
  column->addLayout(field);

  auto* hints = new QVBoxLayout;
  hints->setSpacing(8);
  struct Hint {
    const char* symbol;
    bool accent;
    QString text;
  };
  const Hint list[] = {{"info.circle", false, tr("Click the field and press your desired key combination")},
                       {"lightbulb", true,
                        tr("Example: %1 or %2")
                            .arg(QString::fromStdString(shortcutDisplayText("\u2318\u21E71")),
                                 QString::fromStdString(shortcutDisplayText("\u2303\u2325W")))}};
  for (const Hint& hint : list) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(tintedSymbol(
        hint.symbol, 13, hint.accent ? palette().color(QPalette::Highlight) : toneColor(this, Tone::secondary),
        devicePixelRatioF()));
    row->addWidget(symbol);
    auto* text = makeLabel(hint.text, "hint", 11, QFont::Normal, Tone::tertiary, this);
    text->setWordWrap(true);  // the window is narrow: a hint takes a second line, not a cut
    row->addWidget(text, 1);
    hints->addLayout(row);
  }
  column->addSpacing(8);
  column->addLayout(hints);
  column->addStretch(1);
  auto* footer = makeLabel(tr("You can always set or change this later in workspace settings"), "shortcutsFooter", 11,
                           QFont::Normal, Tone::tertiary, this);
  footer->setWordWrap(true);
  column->addWidget(footer);

  // Keeps both directions from chasing each other: when the flow reports a shortcut that came from
  // this field, the controller already holds it, the comparison finds them equal and setShortcut()
  // is not called. A shortcut changed elsewhere differs and is copied in.
  subscription_ = flow.observeDidChange([this](OnboardingFlow::Property property) {
    if (property == OnboardingFlow::Property::workspaceName)
      subtitle_->setText(subtitleFor(QString::fromStdString(flow_.selectedWorkspaceName())));
    else if (property == OnboardingFlow::Property::shortcut &&
             controller_->shortcut() != flow_.selectedWorkspaceShortcut())
      controller_->setShortcut(flow_.selectedWorkspaceShortcut());
  });
}

// The field refers to the controller: it goes first.
ShortcutsStep::~ShortcutsStep() { delete recorder_; }

QString ShortcutsStep::subtitleFor(const QString& workspaceName) {
  // The name as typed, quotes included, between straight quotes.
  QString text = tr("Quickly launch \"%1\" from anywhere");
  // replace() does not scan the inserted name again, so a name that itself contains %1 stays as
  // typed. "Mail" gives: Quickly launch "Mail" from anywhere. An empty name leaves an empty pair
  // of quotes.
  return text.replace(QStringLiteral("%1"), workspaceName);
}

QString ShortcutsStep::subtitle() const { return subtitle_->text(); }

}  // namespace lw

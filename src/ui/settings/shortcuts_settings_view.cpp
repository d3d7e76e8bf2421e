/*
 * Builds the two groups of shortcut rows and connects each row's recorder to the model in both
 * directions. The model reaches a recorder through its Port; a recorder's changes come back
 * through its coordinator to recorderReported. Grabbing problems take a separate path, from the
 * registrations' observer to a label under each recorder. Coordinators must exist before the rows,
 * and rows before the first showProblems.
 */
#include "ui/settings/shortcuts_settings_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/executor.h"
#include "hotkeys/global_hotkey_manager.h"
#include "ui/settings/settings_blocks.h"
#include "ui/shortcuts/shortcut_recorder_coordinator.h"
#include "ui/shortcuts/shortcut_recorder_view.h"

namespace lw {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Lets the Qt-free model drive a recorder widget. It holds a plain reference, so it must not be
// called once the view is deleted.
class ComprehensiveShortcutsSettings::Port final : public ShortcutRecorderPort {
 public:
  explicit Port(ShortcutRecorderView& view) : view_(view) {}
  std::optional<AppShortcut> shown() const override { return view_.coordinator().current(); }
  void bindingChanged(const std::optional<AppShortcut>& value) override { view_.updateFromBinding(value); }
  void keyRemoved() override { view_.keyRemoved(); }

 private:
  ShortcutRecorderView& view_;
};

ComprehensiveShortcutsSettings::ComprehensiveShortcutsSettings(Settings& settings, Executor& main,
                                                               GlobalHotKeyManager* registrations, QWidget* parent)
    : QWidget(parent), settings_(settings), main_(main), model_(settings), registrations_(registrations) {
  setObjectName("shortcutsSettings");
  // The coordinators come first because buildGroup dereferences the one for each row it builds.
  for (std::size_t row = 0; row < ShortcutsSettingsModel::kRowCount; ++row) {
    coordinators_[row] = std::make_unique<ShortcutRecorderCoordinator>(
        settings_, main_, std::string(ShortcutsSettingsModel::rows()[row].key),
        [this, row, alive = std::weak_ptr<bool>(alive_)](const ShortcutsSettingsModel::Value& value) {
          // The report may arrive after the page is gone. The weak pointer has then expired, and
          // the model is not touched.
          if (alive.lock()) model_.recorderReported(row, value);
        });
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  layout->addWidget(settingsGroupOf(tr(ShortcutsSettingsModel::kGlobalTitle), buildGroup(true)));
  layout->addWidget(settingsGroupOf(tr(ShortcutsSettingsModel::kApplicationTitle), buildGroup(false)));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 8, 0, 0);
  buttons->addStretch();
  auto* reset = new QPushButton(tr(ShortcutsSettingsModel::kResetTitle), this);
  reset->setObjectName("resetShortcuts");
  reset->setDefault(true);
  connect(reset, &QPushButton::clicked, this, [this] { model_.resetToDefaults(); });
  buttons->addWidget(reset);
  layout->addLayout(buttons);
  layout->addStretch();

  if (registrations_)
    registrationRounds_ = registrations_->observeRegistrations([this, alive = std::weak_ptr<bool>(alive_)] {
      // The update is posted to the main executor rather than run inside the observer. The page
      // can be destroyed between posting and running, so alive is tested when the task runs.
      main_.post([this, alive] {
        if (alive.lock()) showProblems();
      });
    });
  // Shows the problems already known, without waiting for the next round of registrations.
  showProblems();
}

// Copies each row's current problem into its label. An empty text hides the label, so a solved
// problem disappears on the next round; without registrations every label stays hidden.
void ComprehensiveShortcutsSettings::showProblems() {
  for (std::size_t row = 0; row < ShortcutsSettingsModel::kRowCount; ++row) {
    if (!problems_[row]) continue;
    const std::string problem =
        registrations_ ? registrations_->problem(ShortcutsSettingsModel::rows()[row].key) : std::string();
    problems_[row]->setText(tr(problem.c_str()));
    problems_[row]->setVisible(!problem.empty());
  }
}

// Only direct children are listed, since deleting each takes its own descendants with it; a full
// search would also return widgets already deleted.
ComprehensiveShortcutsSettings::~ComprehensiveShortcutsSettings() {
  // The recorders lean on the coordinators, which go before the base class deletes its children.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
}

QWidget* ComprehensiveShortcutsSettings::buildGroup(bool systemWide) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* note = settingsSecondaryLabel(
      tr(systemWide ? ShortcutsSettingsModel::kGlobalNote : ShortcutsSettingsModel::kApplicationNote), content);
  note->setContentsMargins(0, 0, 0, 4);
  column->addWidget(note);
  for (std::size_t row = 0; row < ShortcutsSettingsModel::kRowCount; ++row) {
    const auto& spec = ShortcutsSettingsModel::rows()[row];
    // The row index stays the one from rows(), not a position within the group, because the
    // coordinators, ports and model values all share it.
    if (spec.systemWide != systemWide) continue;
    auto* line = new QWidget(content);
    line->setObjectName(text(spec.key) + "Row");
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(16);
    auto* titles = new QWidget(line);
    titles->setFixedWidth(200);
    auto* v = new QVBoxLayout(titles);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // data() is read as a C string, which works because the row texts are string literals. A view
    // into part of a longer text would run past its end.
    v->addWidget(new QLabel(tr(spec.title.data()), titles));
    v->addWidget(settingsSecondaryLabel(tr(spec.subtitle.data()), titles));
    h->addWidget(titles);
    auto* field = new QWidget(line);
    auto* fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(2);
    // The model's value is still empty here, as nothing has been loaded; the first show event
    // fills the recorder.
    auto* recorder = new ShortcutRecorderView(*coordinators_[row], model_.value(row), field);
    recorder->setObjectName(text(spec.key));
    recorder->setFixedSize(200, 30);
    fieldColumn->addWidget(recorder);
    auto* problem = new QLabel(field);
    problem->setObjectName(text(spec.key) + "Problem");
    problem->setStyleSheet("color: #d70015;");
    problem->setVisible(false);
    fieldColumn->addWidget(problem);
    problems_[row] = problem;
    h->addWidget(field);
    h->addStretch();
    recorders_[row] = recorder;
    ports_[row] = std::make_unique<Port>(*recorder);
    // The model keeps a bare pointer, while ports_ owns the port and keeps it at the same address.
    model_.attach(row, *ports_[row]);
    column->addWidget(line);
  }
  return content;
}

void ComprehensiveShortcutsSettings::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Reloading at every show picks up shortcuts that were changed in the settings while the page
  // was hidden.
  model_.loadShortcuts();
}

}  // namespace lw

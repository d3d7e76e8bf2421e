#include "ui/settings/settings_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "base/notification_center.h"

namespace lw {

namespace {
constexpr const char* kSelectTabNotification = "larchwise.preferences.selectTab";
}

SettingsView::SettingsView(Dependencies deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName("settingsView");
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  header_ = new QLabel(this);
  header_->setObjectName("tabHeader");
  QFont font = header_->font();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  font.setWeight(QFont::DemiBold);
  header_->setFont(font);
  layout->addWidget(header_);
  auto* note = new QLabel(tr("This page is not available in this build yet."), this);
  note->setObjectName("unavailableNote");
  note->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(note);
  layout->addStretch();
  setSelectedTab(SettingsTab::general);

  selectTab_ = deps_.notifications.addObserver(kSelectTabNotification, [this](const auto&) { takePendingTab(); });
}

SettingsView::~SettingsView() = default;

void SettingsView::setSelectedTab(SettingsTab tab) {
  selectedTab_ = tab;
  const auto title = rawValue(tab);
  header_->setText(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

void SettingsView::takePendingTab() {
  if (!deps_.takeInitialTab) return;
  if (auto tab = deps_.takeInitialTab()) setSelectedTab(*tab);
}

void SettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  takePendingTab();
}

void SettingsView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    if (deps_.closeWindow) deps_.closeWindow();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lw

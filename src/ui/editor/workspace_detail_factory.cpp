/*
 * Builds a static header of icon, name and subtitle from the profile's values at the time of the
 * call. No link to the profile's later changes is set up here, and the base class's update returns
 * false, so a changed workspace needs a new pane.
 */
#include "ui/editor/workspace_detail_factory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/profile_icon_view.h"
#include "ui/main/workspace_subtitle_view.h"

namespace lw {

QWidget* WorkspaceSummaryDetailFactory::makeDetailView(const BrowserProfile& profile, QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName("workspaceSummary");
  auto* outer = new QVBoxLayout(pane);
  auto* header = new QHBoxLayout;
  auto* icon = new ProfileIconView(profile.iconSymbol, 24, qColor(profile.profileColor), pane);
  icon->setFixedSize(36, 36);
  header->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel(QString::fromStdString(profile.name), pane);
  name->setObjectName("workspaceName");
  QFont font = name->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  font.setBold(true);
  name->setFont(font);
  texts->addWidget(name);
  texts->addWidget(new WorkspaceSubtitleView(profile, pane));
  header->addLayout(texts, 1);
  outer->addLayout(header);
  // Takes the spare height, which keeps the header at the top.
  outer->addStretch();
  return pane;
}

}  // namespace lw

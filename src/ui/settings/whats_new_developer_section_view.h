#pragma once
// The release-notes testing group of the development tab, over WhatsNewDeveloperSection.

#include <QWidget>

#include "ui/main/whats_new_manager.h"

class QLabel;

namespace lw {

class WhatsNewDeveloperSectionView : public QWidget {
  Q_OBJECT

 public:
  WhatsNewDeveloperSectionView(WhatsNewManager& manager, Settings& defaults, QWidget* parent = nullptr);

  WhatsNewDeveloperSection& section() { return section_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  WhatsNewDeveloperSection section_;
  std::vector<QLabel*> values_;
};

}  // namespace lw

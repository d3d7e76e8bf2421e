#pragma once
// The tiling engine's snap-area page: drag-to-snap's switches and, per screen position, what
// dragging a window there does, for landscape and portrait screens. The portrait row shows only
// while a portrait screen is connected. The application never shows this page.

#include <QWidget>
#include <array>
#include <functional>

#include "base/observers.h"
#include "ui/tiling-extras/snap_area_page_model.h"

class QCheckBox;
class QIcon;
class QComboBox;

namespace lw {

// An action's picture from the bundled drawings (`imageName`); empty when there is none.
QIcon actionImage(const std::string& imageName);

class SnapAreaViewController : public QWidget {
  Q_OBJECT

 public:
  // `screens` reads the connected screens; none reads them from the toolkit.
  SnapAreaViewController(SnapAreaPageModel::Dependencies deps, std::function<ScreenContext()> screens = {},
                         QWidget* parent = nullptr);
  ~SnapAreaViewController() override;

  SnapAreaPageModel& model() { return model_; }
  void loadSnapAreas();
  void updatePortraitVisibility();

  QComboBox* landscapeSelect(Directional position) const;
  QComboBox* portraitSelect(Directional position) const;
  QWidget* portraitStackView() const { return portraitStackView_; }

 private:
  QWidget* buildTable(DisplayOrientation orientation, std::array<QComboBox*, 8>& selects);
  void fill(QComboBox* popUp, DisplayOrientation orientation);

  SnapAreaPageModel model_;
  std::function<ScreenContext()> screens_;
  QCheckBox* windowSnappingCheckbox_ = nullptr;
  QCheckBox* unsnapRestoreButton_ = nullptr;
  QCheckBox* animateFootprintCheckbox_ = nullptr;
  QCheckBox* hapticFeedbackCheckbox_ = nullptr;
  QCheckBox* missionControlDraggingCheckbox_ = nullptr;
  std::array<QComboBox*, 8> landscapeSelects_{};
  std::array<QComboBox*, 8> portraitSelects_{};
  QWidget* portraitStackView_ = nullptr;
  std::vector<Subscription> observers_;
};

}  // namespace lw

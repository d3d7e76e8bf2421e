#pragma once
// Draws WorkspaceSubtitle: the summary, truncated first, then "·" and the hotkey kept whole.

#include <QWidget>

namespace lw {

struct BrowserProfile;

class WorkspaceSubtitleView : public QWidget {
  Q_OBJECT

 public:
  explicit WorkspaceSubtitleView(const BrowserProfile& profile, QWidget* parent = nullptr);
  void setProfile(const BrowserProfile& profile);
  // On a selected row the texts take the selection's text colour: grey does not read on its blue.
  void setSelected(bool selected);

  QString summary() const { return summary_; }
  QString hotkey() const { return hotkey_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QString summary_;
  QString hotkey_;  // empty when none
  bool selected_ = false;
};

}  // namespace lw

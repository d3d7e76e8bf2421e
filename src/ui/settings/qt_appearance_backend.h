#pragma once
// The appearance mode over Qt: System is the application's style with the desktop's own palette;
// Light and Dark are palettes of our own on the same style. The scheme shown is read from the
// lightness of the window colour, and the desktop's palette and theme changes are its system changes.
// On a dark palette the style's check boxes and radio buttons get an outline of the text colour:
// the usual one, a shade darker than the window, does not show there.

#include <QObject>
#include <QPalette>

#include "ui/settings/appearance_manager.h"

namespace lw {

class QtAppearanceBackend final : public QObject, public AppearanceBackend {
  Q_OBJECT

 public:
  // Needs the QApplication; watches its palette and theme changes until destroyed, and puts the
  // outlining style over the application's style once.
  explicit QtAppearanceBackend(QObject* parent = nullptr);
  ~QtAppearanceBackend() override;

  void setApplicationAppearance(std::optional<ColorScheme> scheme) override;
  ColorScheme effectiveScheme() const override;
  Subscription observeSystemChanges(std::function<void()> callback) override;

  static QPalette lightPalette();
  static QPalette darkPalette();
  static ColorScheme schemeOf(const QPalette& palette);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ObserverList<> systemChanged_;
  bool applying_ = false;   // our own palette changes are not the system's
  bool notifying_ = false;  // one report for a burst of per-window change events
  QPalette seen_;           // the palette last applied or reported
};

}  // namespace lw

#pragma once
// What the launcher asks of the application's own windows; the application shell wires them.

#include <string>

namespace lw {

// The application's main window.
class OwnWindow {
 public:
  virtual ~OwnWindow() = default;
  virtual bool exists() const = 0;
  virtual void minimize() = 0;
};

class ErrorAlerts {
 public:
  virtual ~ErrorAlerts() = default;
  // A warning with one "OK" button; returns at once (the alert shows on the main thread).
  virtual void showErrorAlert(const std::string& title, const std::string& message) = 0;
};

}  // namespace lw

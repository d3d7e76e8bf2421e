#include <algorithm>
#include <cmath>

#include "base/executor.h"
#include "platform/windows/window_system.h"

namespace lw::platform {

namespace {

double fitAxis(double requested, double base, double increment, std::optional<double> minimum,
               std::optional<double> maximum) {
  double v = requested;
  if (maximum) v = std::min(v, *maximum);
  if (minimum) v = std::max(v, *minimum);
  if (increment > 1 && v > base) {
    double steps = std::floor((v - base) / increment);
    double stepped = base + steps * increment;
    if (minimum && stepped < *minimum) stepped += increment;
    v = stepped;
  }
  return v;
}

}  // namespace

Size SizeHints::fit(Size requested) const {
  auto part = [](const std::optional<Size>& s, bool width) -> std::optional<double> {
    if (!s) return std::nullopt;
    return width ? s->width : s->height;
  };
  return {fitAxis(requested.width, base.width, increment.width, part(minimum, true), part(maximum, true)),
          fitAxis(requested.height, base.height, increment.height, part(minimum, false), part(maximum, false))};
}

bool sizeAnswers(Size requested, Size actual, const std::optional<SizeHints>& hints, double tolerance) {
  Size fitted = hints ? hints->fit(requested) : requested;
  Size step = hints ? hints->increment : Size{};
  // Managers round a size to the window's steps each their own way (down, to the nearest, from a
  // base of their own): a size less than one step from the request is the request as the window
  // can take it.
  auto axis = [&](double asked, double allowed, double got, double increment) {
    return std::fabs(got - asked) <= tolerance || std::fabs(got - allowed) <= tolerance ||
           (increment > 1 && std::fabs(got - asked) < increment);
  };
  return axis(requested.width, fitted.width, actual.width, step.width) &&
         axis(requested.height, fitted.height, actual.height, step.height);
}

std::optional<bool> WindowSystem::isSizeSettable(WindowNumber window) const {
  auto hints = sizeHints(window);
  if (!hints) return std::nullopt;
  return !hints->fixedSize();
}

// A backend without a batched read asks window by window.
std::map<pid_t, std::vector<WindowNumber>> WindowSystem::windowsOfProcesses() const {
  std::map<pid_t, std::vector<WindowNumber>> out;
  for (auto w : stackingOrder())
    if (auto pid = pidOfWindow(w); pid && !out.count(*pid)) out[*pid] = windowsOfProcess(*pid);
  return out;
}

// Backends whose writes take effect at once answer right away.
std::vector<std::optional<std::string>> WindowSystem::startupIds(const std::vector<WindowNumber>& windows) const {
  std::vector<std::optional<std::string>> out;
  for (auto w : windows) out.push_back(startupId(w));
  return out;
}

void WindowSystem::setFrameAsync(WindowNumber window, const Rect& frame, Executor& on, std::function<void(bool)> done) {
  bool placed = setFrame(window, frame);
  on.post([done = std::move(done), placed] { done(placed); });
}

void WindowSystem::activateAsync(WindowNumber window, Executor& on, std::function<void(bool)> done) {
  bool active = activate(window);
  on.post([done = std::move(done), active] { done(active); });
}

}  // namespace lw::platform

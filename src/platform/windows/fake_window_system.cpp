/*
 * Keeps the desktop as window records in memory, front first, and answers reads by finding a
 * record by number and copying fields out under one mutex. A write to a window logs a line of text
 * first, then changes the record only while writes apply; apart from closing, its result is judged
 * from the state left behind. The private helpers take no lock and rely on the public method
 * holding it, because the mutex is not recursive.
 */
#include "platform/windows/fake_window_system.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace lw::platform {

namespace {
// Default stream formatting logs 300.0 as "300" and 10.5 as "10.5", with at most six significant
// digits.
std::string num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

void FakeWindowSystem::addWindow(Window window) {
  // Filled before the window is moved into the stack, since its strings are gone afterwards. A pid
  // of 0 means no process and becomes an absent value.
  WindowArrival arrival{.window = window.number,
                        .pid = window.pid ? std::optional<pid_t>(window.pid) : std::nullopt,
                        .startupId = window.startupId};
  {
    std::lock_guard lock(mutex_);
    stack_.insert(stack_.begin(), std::move(window));
  }
  // The lock is released by now, so a callback that reads this object does not block on the mutex
  // its own thread holds.
  if (announceArrivals_) arrived_.notify({arrival});
}

void FakeWindowSystem::removeWindow(WindowNumber number) {
  std::lock_guard lock(mutex_);
  std::erase_if(stack_, [&](const Window& w) { return w.number == number; });
  // A removed window must not stay active, or activeWindow would name a number that no record has.
  if (active_ == number) active_.reset();
}

void FakeWindowSystem::update(WindowNumber number, const std::function<void(Window&)>& change) {
  std::optional<WindowArrival> arrival;
  {
    std::lock_guard lock(mutex_);
    if (auto* w = find(number)) {
      // Runs with the mutex held: `change` may edit the record it is given but must not call the
      // public methods that lock.
      change(*w);
      // Taken after the change, so the arrival carries the new pid and startup id. An unknown
      // number leaves it absent and nothing is announced.
      arrival = WindowArrival{
          .window = w->number, .pid = w->pid ? std::optional<pid_t>(w->pid) : std::nullopt, .startupId = w->startupId};
    }
  }
  if (arrival && announceArrivals_) arrived_.notify({*arrival});
}

Subscription FakeWindowSystem::observeArrivals(std::function<void(const std::vector<WindowArrival>&)> callback) {
  return arrived_.add(std::move(callback));
}

std::optional<FakeWindowSystem::Window> FakeWindowSystem::window(WindowNumber number) const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so later changes to the stack do not show in it.
  if (auto* w = find(number)) return *w;
  return std::nullopt;
}

std::vector<std::string> FakeWindowSystem::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeWindowSystem::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

int FakeWindowSystem::listQueries() const {
  std::lock_guard lock(mutex_);
  return listQueries_;
}

int FakeWindowSystem::wholeReads() const {
  std::lock_guard lock(mutex_);
  return wholeReads_;
}

const FakeWindowSystem::Window* FakeWindowSystem::find(WindowNumber number) const {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const Window& w) { return w.number == number; });
  return it == stack_.end() ? nullptr : &*it;
}

FakeWindowSystem::Window* FakeWindowSystem::find(WindowNumber number) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const Window& w) { return w.number == number; });
  return it == stack_.end() ? nullptr : &*it;
}

// On screen means not minimised and either on the current desktop or sticky: a sticky window of
// another desktop counts, a minimised sticky one does not.
WindowListEntry FakeWindowSystem::entryOf(const Window& w) const {
  return {w.number, w.layer,    w.frame, w.pid, w.ownerName, !w.minimized && (w.onCurrentDesktop || w.sticky),
          w.title,  w.minimized};
}

void FakeWindowSystem::record(std::string call) { calls_.push_back(std::move(call)); }

std::vector<WindowListEntry> FakeWindowSystem::windowList(bool onScreenOnly) const {
  std::lock_guard lock(mutex_);
  // One call is one query, however many windows it returns; describeWindows counts the same way.
  ++listQueries_;
  std::vector<WindowListEntry> out;
  for (const auto& w : stack_) {
    auto e = entryOf(w);
    if (!onScreenOnly || e.isOnscreen) out.push_back(std::move(e));
  }
  return out;
}

std::vector<WindowListEntry> FakeWindowSystem::describeWindows(const std::vector<WindowNumber>& windows) const {
  std::lock_guard lock(mutex_);
  ++listQueries_;
  std::vector<WindowListEntry> out;
  for (auto n : windows)
    if (auto* w = find(n)) out.push_back(entryOf(*w));
  return out;
}

std::vector<WindowNumber> FakeWindowSystem::stackingOrder() const {
  std::lock_guard lock(mutex_);
  // Kept apart from the list queries, so a test can tell a walk over the stack for order or
  // process from a read of full entries.
  ++wholeReads_;
  std::vector<WindowNumber> out;
  for (const auto& w : stack_) out.push_back(w.number);
  return out;
}

std::vector<WindowNumber> FakeWindowSystem::windowsOfProcess(pid_t pid) const {
  std::lock_guard lock(mutex_);
  ++wholeReads_;
  std::vector<WindowNumber> out;
  // The manager's own order is oldest first, the reverse of the stacking list here.
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (it->pid == pid) out.push_back(it->number);
  return out;
}

std::map<pid_t, std::vector<WindowNumber>> FakeWindowSystem::windowsOfProcesses() const {
  std::lock_guard lock(mutex_);
  ++wholeReads_;
  std::map<pid_t, std::vector<WindowNumber>> out;
  // Walks from the back, giving each process the same order as windowsOfProcess. Windows with pid
  // 0 name no process and get no entry.
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (it->pid > 0) out[it->pid].push_back(it->number);
  return out;
}

std::optional<pid_t> FakeWindowSystem::pidOfWindow(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  if (auto* w = find(window)) return w->pid;
  return std::nullopt;
}

std::optional<WindowKind> FakeWindowSystem::kind(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  if (auto* w = find(window)) return w->kind;
  return std::nullopt;
}

std::optional<std::string> FakeWindowSystem::title(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  if (auto* w = find(window)) return w->title;
  return std::nullopt;
}

std::optional<std::string> FakeWindowSystem::startupId(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  if (auto* w = find(window)) return w->startupId;
  return std::nullopt;
}

std::optional<Rect> FakeWindowSystem::frame(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  if (auto* w = find(window)) return w->frame;
  return std::nullopt;
}

std::optional<SizeHints> FakeWindowSystem::sizeHints(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  // A known window without hints answers with empty ones, so an absent value means the number is
  // unknown.
  if (auto* w = find(window)) return w->sizeHints.value_or(SizeHints{});
  return std::nullopt;
}

// The one place where frames change: setFrame, setPosition and setSize all end here with the lock
// held.
bool FakeWindowSystem::write(WindowNumber window, const Rect& frame) {
  auto* w = find(window);
  if (!w) return false;
  // With base width 10 and increment 20, a request for 300 gives 10 + 14 * 20 = 290.
  Rect expected(frame.origin, w->sizeHints ? w->sizeHints->fit(frame.size) : frame.size);
  if (applyWrites_) w->frame = expected;
  // Judges the record as it now stands, so with writes off only a frame that already answers the
  // request gives true. The origin must match exactly. The size may be less than one increment
  // away: 290 for a requested 300 passes when the increment is 20.
  return w->frame.origin == frame.origin && sizeAnswers(frame.size, w->frame.size, w->sizeHints, 0);
}

bool FakeWindowSystem::setFrame(WindowNumber window, const Rect& frame) {
  std::lock_guard lock(mutex_);
  record("frame " + std::to_string(window) + " " + num(frame.origin.x) + "," + num(frame.origin.y) + " " +
         num(frame.size.width) + "x" + num(frame.size.height));
  return write(window, frame);
}

bool FakeWindowSystem::setPosition(WindowNumber window, Point topLeft) {
  std::lock_guard lock(mutex_);
  // Logged before the lookup, so a request for an unknown window still appears in calls().
  record("position " + std::to_string(window) + " " + num(topLeft.x) + "," + num(topLeft.y));
  auto* w = find(window);
  return w && write(window, Rect(topLeft, w->frame.size));
}

bool FakeWindowSystem::setSize(WindowNumber window, Size size) {
  std::lock_guard lock(mutex_);
  record("size " + std::to_string(window) + " " + num(size.width) + "x" + num(size.height));
  auto* w = find(window);
  // write takes a whole frame, so the current origin goes along; the lookup comes first because
  // that origin is read from the record.
  return w && write(window, Rect(w->frame.origin, size));
}

std::optional<bool> FakeWindowSystem::isMinimized(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  if (auto* w = find(window)) return w->minimized;
  return std::nullopt;
}

bool FakeWindowSystem::setMinimized(WindowNumber window, bool minimized) {
  std::lock_guard lock(mutex_);
  record(std::string(minimized ? "minimize " : "unminimize ") + std::to_string(window));
  auto* w = find(window);
  if (!w) return false;
  if (applyWrites_) w->minimized = minimized;
  // With writes off this is true only if the window was already in the requested state.
  return w->minimized == minimized;
}

std::optional<bool> FakeWindowSystem::isFullScreen(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  if (auto* w = find(window)) return w->fullScreen;
  return std::nullopt;
}

std::optional<bool> FakeWindowSystem::isSticky(WindowNumber window) const {
  std::lock_guard lock(mutex_);
  if (auto* w = find(window)) return w->sticky;
  return std::nullopt;
}

std::optional<WindowNumber> FakeWindowSystem::activeWindow() const {
  std::lock_guard lock(mutex_);
  return active_;
}

bool FakeWindowSystem::activate(WindowNumber window) {
  std::lock_guard lock(mutex_);
  record("activate " + std::to_string(window));
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const Window& w) { return w.number == window; });
  if (it == stack_.end()) return false;
  if (applyWrites_) {
    // Copied before the erase, which destroys the record and invalidates the iterator. Activating
    // C in the order A, B, C gives C, A, B, with C no longer minimised.
    Window w = *it;
    w.minimized = false;
    stack_.erase(it);
    stack_.insert(stack_.begin(), w);
    active_ = window;
  }
  // With writes off the order stays and the answer is true only for the window that was already
  // active.
  return active_ == window;
}

bool FakeWindowSystem::close(WindowNumber window) {
  std::lock_guard lock(mutex_);
  record("close " + std::to_string(window));
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const Window& w) { return w.number == window; });
  if (it == stack_.end()) return false;
  if (applyWrites_) {
    stack_.erase(it);
    if (active_ == window) active_.reset();
  }
  // True even when writes are off and the window stays: the result says that the request reached a
  // window, not that it closed.
  return true;
}

void FakeWindowSystem::warpPointer(Point point) {
  std::lock_guard lock(mutex_);
  // The pointer moves whether or not writes apply; that switch governs windows only.
  pointer_ = point;
  record("warp " + num(point.x) + "," + num(point.y));
}

void FakeWindowSystem::beep() {
  std::lock_guard lock(mutex_);
  record("beep");
}

}  // namespace lw::platform

#pragma once
// The one wrapper through which the logic reads and moves other applications' windows.
// An element is an application (a process) or one of its windows; it holds no state of its own,
// so it may outlive what it names, after which reads are absent and writes do nothing.
// Coordinates: top-left global, the primary monitor's top-left at (0, 0), y down.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "geometry/window_util.h"
#include "platform/process_id.h"

namespace lw {

class Defaults;
class TodoManager;
namespace platform {
class WindowSystem;
class RunningApplications;
class DisplaySource;
}  // namespace platform

// The collaborators every element reaches; one per application, outliving its elements.
struct AccessibilityContext {
  platform::WindowSystem& windows;
  platform::RunningApplications& apps;
  const Defaults& defaults;
  WindowUtil& windowUtil;
  platform::DisplaySource* displays = nullptr;  // the screen list, for the Stage Manager strip
  TodoManager* todo = nullptr;                  // the todo window's state; none without todo mode
};

// What an element wraps: a process, or a window of it (window 0 names the application).
struct WindowRef {
  pid_t pid = 0;
  CGWindowID window = 0;
  bool operator==(const WindowRef&) const = default;
};

namespace ax {
inline constexpr std::string_view kRole = "role";
inline constexpr std::string_view kSubrole = "subrole";
inline constexpr std::string_view kChildren = "children";
inline constexpr std::string_view kWindows = "windows";
inline constexpr std::string_view kWindow = "window";
inline constexpr std::string_view kFocusedWindow = "focusedWindow";
inline constexpr std::string_view kMainWindow = "mainWindow";
inline constexpr std::string_view kFullScreenButton = "fullScreenButton";
inline constexpr std::string_view kEnhancedUserInterface = "enhancedUserInterface";
inline constexpr std::string_view kWindowsIDs = "windowsIDs";

inline constexpr std::string_view kApplicationRole = "application";
inline constexpr std::string_view kWindowRole = "window";
inline constexpr std::string_view kSheetRole = "sheet";
inline constexpr std::string_view kGroupRole = "group";
inline constexpr std::string_view kListRole = "list";
inline constexpr std::string_view kButtonRole = "button";

inline constexpr std::string_view kStandardWindowSubrole = "standardWindow";
inline constexpr std::string_view kDialogSubrole = "dialog";
inline constexpr std::string_view kFloatingWindowSubrole = "floatingWindow";
inline constexpr std::string_view kSystemDialogSubrole = "systemDialog";
inline constexpr std::string_view kUnknownSubrole = "unknown";
}  // namespace ax

class AccessibilityElement;
using AccessibilityElementPtr = std::shared_ptr<AccessibilityElement>;

class AccessibilityElement {
 public:
  AccessibilityElement(const AccessibilityContext& context, WindowRef element);
  virtual ~AccessibilityElement() = default;

  const WindowRef& wrappedElement() const { return wrappedElement_; }
  const AccessibilityContext& context() const { return *context_; }
  bool operator==(const AccessibilityElement& other) const { return wrappedElement_ == other.wrappedElement_; }

  virtual AccessibilityElementPtr getElementValue(std::string_view attribute) const;
  virtual std::optional<std::vector<AccessibilityElementPtr>> getElementsValue(std::string_view attribute) const;
  virtual std::optional<bool> isApplication() const;
  virtual std::optional<bool> isWindow() const;
  virtual std::optional<bool> isSheet() const;
  virtual std::optional<std::string> subrole() const;
  virtual std::optional<bool> isSystemDialog() const;
  virtual std::optional<Point> position() const;
  virtual void setPosition(std::optional<Point> position);
  virtual std::optional<Size> size() const;
  virtual void setSize(std::optional<Size> size);
  // No value stands for the null rect: position or size could not be read.
  virtual std::optional<Rect> frame() const;
  virtual void setFrame(const Rect& rect, bool sizeFirst = false);
  virtual AccessibilityElementPtr getChildElement(std::string_view role) const;
  virtual std::optional<std::vector<AccessibilityElementPtr>> getChildElements(std::string_view role) const;
  virtual std::optional<CGWindowID> windowId() const;
  virtual std::optional<CGWindowID> getWindowId() const;
  virtual std::optional<bool> isMainWindow() const;
  virtual void setMainWindow(std::optional<bool> main);
  virtual std::optional<bool> isMinimized() const;
  virtual void setMinimized(std::optional<bool> minimized);
  virtual std::optional<bool> isFullScreen() const;
  virtual AccessibilityElementPtr applicationElement() const;
  virtual AccessibilityElementPtr focusedWindowElement() const;
  virtual std::optional<std::vector<AccessibilityElementPtr>> windowElements() const;
  virtual std::optional<bool> isHidden() const;
  virtual std::optional<bool> isEnhancedUserInterfaceEnabled() const;
  virtual void setEnhancedUserInterface(std::optional<bool> enabled);
  virtual void bringToFront(bool force = false);

  std::optional<std::string> role() const;
  // The owning process, as the platform reports it for the element.
  std::optional<pid_t> pid() const;

  // Lookups.
  static AccessibilityElementPtr makeForAppIdentity(const AccessibilityContext& context, std::string_view appIdentity);
  static AccessibilityElementPtr getElementAtPosition(const AccessibilityContext& context, Point point);
  static AccessibilityElementPtr getFrontWindowElement(const AccessibilityContext& context);
  static std::vector<AccessibilityElementPtr> getAllWindowElements(const AccessibilityContext& context);
  static std::optional<WindowInfo> getWindowInfoAtPoint(const AccessibilityContext& context, Point point);
  static AccessibilityElementPtr getWindowElementById(const AccessibilityContext& context, CGWindowID windowId);
  static AccessibilityElementPtr getWindowElementUnderCursor(const AccessibilityContext& context);

 protected:
  // The element's window: itself when it is one, else its window attribute.
  AccessibilityElementPtr windowElement() const;
  AccessibilityElementPtr make(WindowRef element) const;

 private:
  const AccessibilityContext* context_;
  WindowRef wrappedElement_;
};

// A window shown in the Stage Manager strip. X11 has no such strip, so nothing creates one here
// except the lookup under the cursor when a strip is reported.
class StageWindowAccessibilityElement final : public AccessibilityElement {
 public:
  StageWindowAccessibilityElement(const AccessibilityElement& element, CGWindowID windowId)
      : AccessibilityElement(element.context(), element.wrappedElement()), windowId_(windowId) {}

  std::optional<Rect> frame() const override;
  std::optional<CGWindowID> windowId() const override { return windowId_; }

 private:
  CGWindowID windowId_;
};

}  // namespace lw

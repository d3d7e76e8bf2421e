#pragma once
// One deeplink of the workspace editor: what its row shows (badge, icon source, bolt, mark, menu
// texts) and what its controls do. Every edit goes straight into the link through the binding;
// the row keeps only view state. Opening and testing go through the deep-link launcher. Qt-free,
// main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/application_info.h"
#include "model/quick_link.h"
#include "ui/editor/binding.h"

namespace lw {

class AnalyticsService;
class DeeplinkLauncher;
class Executor;

class QuickLinkRowModel {
 public:
  // The outcome of the last test of the URL the field holds.
  enum class ValidationResult { unknown, valid, invalid };

  struct Dependencies {
    Binding<QuickLink> quickLink;  // its writes are saved by the owner
    std::function<std::vector<ApplicationInfo>()> profileApps;
    DeeplinkLauncher& launcher;
    AnalyticsService& analytics;
    Executor& main;
    std::function<void()> minimizeMainWindow;
    std::function<void()> restoreMainWindow;
    std::function<void(const std::string& text)> copyText;
    // Some view state changed outside a call of the view (a test's result).
    std::function<void()> changed;
    // The identity of the application at a stored path; the apps layer's when empty.
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  static constexpr const char* kBoltAccessibleName = "Run when workspace launches";
  static constexpr const char* kOpenedEvent = "quick_link_fired";

  explicit QuickLinkRowModel(Dependencies deps);
  ~QuickLinkRowModel();
  QuickLinkRowModel(const QuickLinkRowModel&) = delete;
  QuickLinkRowModel& operator=(const QuickLinkRowModel&) = delete;

  QuickLink link() const { return deps_.quickLink(); }

  // The view read the link again: a URL that changed since it was last seen is untested.
  void linkMayHaveChanged();

  // Checkbox and bolt.
  void setLinkEnabled(bool enabled);
  void toggleAutoOpen();
  void togglePinned();
  const char* boltSymbol() const;
  const char* boltTooltip() const;
  const char* boltAccessibleValue() const;

  // Name, edited in place: each keystroke is written at once, so ending keeps what was typed.
  bool isEditingName() const { return isEditingName_; }
  void beginEditingName();
  void endEditingName();
  void setName(const std::string& name);
  bool isHovered() const { return isHovered_; }
  void setHovered(bool hovered);
  bool showsPencil() const { return isHovered_ && !isEditingName_; }

  // The label of the preset action the link was made from; none for a link of no preset.
  std::optional<std::string> presetBadgeLabel() const;
  // The path of the first workspace application whose identity is the link's application; none
  // means the link's symbol (`iconSymbol`) is drawn.
  std::optional<std::string> linkIconAppPath() const;
  std::string iconSymbol() const { return link().iconName(); }

  // The shortcut field: free text; empty stores none, anything else is kept as typed.
  std::string shortcutText() const;
  void setShortcutText(const std::string& text);

  void setURL(const std::string& url);
  ValidationResult validationResult() const { return validation_; }
  const char* validationSymbol() const;

  // "Open": minimises the main window, reports the event, fires the link; a failure brings the
  // window back and is logged.
  void openLink();
  // The mark's click: fires the link and shows whether it opened; nothing is minimised or reported.
  void testLink();
  void copyURL();

  // Context menu texts that follow the flags.
  const char* pinMenuLabel() const;
  const char* autoOpenMenuLabel() const;

 private:
  template <class F>
  void edit(F change);
  void notify();

  Dependencies deps_;
  ValidationResult validation_ = ValidationResult::unknown;
  std::string seenURL_;
  bool isHovered_ = false;
  bool isEditingName_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

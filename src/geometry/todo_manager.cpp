#include "geometry/todo_manager.h"

#include "geometry/defaults.h"

namespace lw {

AccessibilityElementPtr TodoManager::getTodoWindowElement(const AccessibilityContext& context) {
  const auto& bundle = context.defaults.todoApplication.value();
  if (!bundle) {
    rememberedWindowId_.reset();
    return nullptr;
  }
  auto app = AccessibilityElement::makeForBundleIdentifier(context, *bundle);
  auto windows = app ? app->windowElements() : std::nullopt;
  if (!windows) {
    rememberedWindowId_.reset();
    return nullptr;
  }
  if (rememberedWindowId_) {
    for (auto& w : *windows)
      if (w->windowId() == rememberedWindowId_) return w;
    rememberedWindowId_.reset();
  }
  if (windows->empty()) return nullptr;
  rememberedWindowId_ = windows->front()->windowId();
  if (!rememberedWindowId_) return nullptr;
  for (auto& w : *windows)
    if (w->windowId() == rememberedWindowId_) return w;
  return nullptr;
}

}  // namespace lw

#pragma once
// The inline rename of one sidebar row: what Return, Escape and a double click do. Qt-free; the
// parent owns whether the row is renaming.

#include <functional>
#include <memory>
#include <string>

namespace lw {

class Executor;

class ProfileSidebarRowModel {
 public:
  struct Bindings {
    std::function<bool()> isRenaming;
    std::function<void()> endRenaming;  // writes false to the parent's renaming state
    std::function<void(const std::string&)> onRename;
    std::function<void()> onDoubleTap;
  };

  ProfileSidebarRowModel(std::string profileName, Bindings bindings, Executor& mainExecutor);

  static constexpr double kFocusDelaySeconds = 0.1;

  void setProfileName(std::string name) { profileName_ = std::move(name); }
  const std::string& editingName() const { return editingName_; }
  void setEditingName(std::string text) { editingName_ = std::move(text); }
  bool isFocused() const { return isFocused_; }
  void setFocused(bool focused) { isFocused_ = focused; }
  // Called with the focus request once it is due.
  void setOnFocusRequested(std::function<void()> callback) { onFocusRequested_ = std::move(callback); }

  // The rename field came on screen: fill it with the name, focus it shortly after.
  void beginEditing();
  // Return: renames to the text as typed unless it is blank; leaves rename mode either way.
  void commitRename();
  // Escape: leaves rename mode, name unchanged.
  void cancelRename();
  void handleDoubleTap();

 private:
  std::string profileName_;
  Bindings bindings_;
  Executor& main_;
  std::string editingName_;
  bool isFocused_ = false;
  std::function<void()> onFocusRequested_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw

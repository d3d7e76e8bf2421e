#pragma once
// The applications section's rules, Qt-free: the add request, removal by id, and dropped files
// and folders, each becoming a file or folder option of the application that opens it. Drops are
// handled one item at a time, in drop order; an item (its chooser included) ends before the next
// starts. Main thread.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/application_info.h"
#include "ui/editor/binding.h"

namespace lw {

// An application that can open a dropped item, as the application index names it.
struct OpeningApplication {
  std::string name;
  std::string path;  // its desktop file
  std::optional<std::string> appIdentity;
  bool operator==(const OpeningApplication&) const = default;
};

enum class DroppedItemKind {
  missing,      // nothing there (any more)
  plainFolder,  // a directory whose name has no extension
  file,         // a regular file, or a directory with an extension
  unsupported,  // a FIFO, socket or device: never an option
};

DroppedItemKind classifyDroppedItem(const std::filesystem::path& path);

// Whether the user picks the application: always for a plain folder, and when the desktop names no
// application or only the file manager.
bool needsApplicationChoice(DroppedItemKind kind, const std::optional<OpeningApplication>& defaultApplication);

// The new enabled entry for `application` holding the item as its one file or folder option.
ApplicationInfo makeDroppedApplication(const std::filesystem::path& item, DroppedItemKind kind,
                                       const OpeningApplication& application);

// Appends `dropped`, or, when an entry has its path, gives that entry the dropped file and folder
// options in place of its own; every other field and option stays.
std::vector<ApplicationInfo> mergeDroppedApplication(const ApplicationInfo& dropped,
                                                     std::vector<ApplicationInfo> applications);

// Turns an add request into one opening: a value already standing when the section appears is
// cleared, and only a change to true afterwards asks.
class AddRequestEdge {
 public:
  explicit AddRequestEdge(Binding<bool> request) : request_(std::move(request)) {}
  void appeared();
  // Whether the request just turned true; it is then written back to false.
  bool take();

 private:
  bool value() const { return request_.get && request_(); }
  Binding<bool> request_;
  bool appeared_ = false;
  bool last_ = false;
};

class ApplicationPickerModel {
 public:
  struct Dependencies {
    Binding<std::vector<ApplicationInfo>> applications;
    Binding<bool> addRequest;  // may be empty
    // The desktop's default application for the item; asked off the main thread, answered on it.
    std::function<void(const std::string& item, std::function<void(std::optional<OpeningApplication>)>)>
        defaultApplication;
    // The user's choice for the item, in a modal chooser; none when cancelled.
    std::function<std::optional<OpeningApplication>(const std::string& item)> chooseApplication;
  };

  explicit ApplicationPickerModel(Dependencies deps);
  ~ApplicationPickerModel();

  void appeared() { addRequest_.appeared(); }
  // Reads the add request again; opens the list when it just turned true.
  bool takeAddRequest();
  void openApplicationList() { showingAppPicker_ = true; }
  void applicationListClosed() { showingAppPicker_ = false; }
  bool showingAppPicker() const { return showingAppPicker_; }

  void removeApplication(const Uuid& id);

  // Local paths of one drop, in drop order; queued behind any items still being handled.
  void handleDrop(const std::vector<std::string>& paths);
  bool isHandlingDrops() const { return busy_ || !queue_.empty(); }

  // Runs for one item; `done` once it is added, updated or skipped.
  void addDroppedItem(const std::string& path, std::function<void()> done);
  std::optional<OpeningApplication> chooseApplicationToOpen(const std::string& path);

 private:
  void handleNext();
  void finish(const std::filesystem::path& item, DroppedItemKind kind, const std::optional<OpeningApplication>& app);

  Dependencies deps_;
  AddRequestEdge addRequest_;
  bool showingAppPicker_ = false;
  std::deque<std::string> queue_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lw

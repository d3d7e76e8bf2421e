#pragma once
// The modal questions views ask the user, behind one seam so tests can answer them.

#include <optional>
#include <string>

#include "model/application_info.h"

class QWidget;

namespace lw {

// A file or folder panel of an item's path.
struct PathPanel {
  std::string title;
  bool showsHiddenFiles = false;  // dot files are where credentials and .env files live
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // One existing folder, chosen in a modal panel titled "Choose Folder"; no value when cancelled.
  virtual std::optional<std::string> chooseFolder(QWidget* parent) = 0;
  // One existing folder or file in a modal panel; no value when cancelled.
  virtual std::optional<std::string> chooseFolder(QWidget* parent, const PathPanel& panel) = 0;
  virtual std::optional<std::string> chooseFile(QWidget* parent, const PathPanel& panel) = 0;
  // The installed application that is to open an item, picked from the list of installed
  // applications titled "Choose an app to open <itemName>"; no value when cancelled.
  virtual std::optional<ApplicationInfo> chooseApplication(QWidget* parent, const std::string& itemName) = 0;
};

// QFileDialog left native, so the desktop portal serves where present.
class QtDialogs final : public Dialogs {
 public:
  std::optional<std::string> chooseFolder(QWidget* parent) override;
  std::optional<std::string> chooseFolder(QWidget* parent, const PathPanel& panel) override;
  std::optional<std::string> chooseFile(QWidget* parent, const PathPanel& panel) override;
  // The application list sheet in its choosing form, run modally.
  std::optional<ApplicationInfo> chooseApplication(QWidget* parent, const std::string& itemName) override;
};

}  // namespace lw

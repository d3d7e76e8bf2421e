#pragma once
// The modal questions views ask the user, behind one seam so tests can answer them.

#include <optional>
#include <string>

class QWidget;

namespace lw {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // One existing folder, chosen in a modal panel titled "Choose Folder"; no value when cancelled.
  virtual std::optional<std::string> chooseFolder(QWidget* parent) = 0;
};

class QtDialogs final : public Dialogs {
 public:
  std::optional<std::string> chooseFolder(QWidget* parent) override;
};

}  // namespace lw

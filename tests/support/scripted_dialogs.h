#pragma once
// Answers the file and folder panels from a script, in order, and the application chooser from a
// script of its own; an empty answer (or none left) is a cancelled panel. Each panel asked is
// recorded.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/common/dialogs.h"

namespace lw::testing {

struct ScriptedDialogs final : Dialogs {
  struct Asked {
    std::string kind;  // "folder", "file" or "application"
    PathPanel panel;
  };
  std::deque<std::optional<std::string>> answers;
  std::deque<std::optional<ApplicationInfo>> applicationAnswers;
  std::vector<Asked> panels;
  int asked = 0;
  // Runs while a panel is up, as events reaching the application meanwhile would.
  std::function<void()> whileOpen;

  std::optional<std::string> chooseFolder(QWidget*) override { return answer("folder", {"Choose Folder", false}); }
  std::optional<std::string> chooseFolder(QWidget*, const PathPanel& panel) override { return answer("folder", panel); }
  std::optional<std::string> chooseFile(QWidget*, const PathPanel& panel) override { return answer("file", panel); }
  std::optional<ApplicationInfo> chooseApplication(QWidget*, const std::string& itemName) override {
    ++asked;
    panels.push_back({"application", {"Choose an app to open " + itemName, false}});
    if (applicationAnswers.empty()) return std::nullopt;
    auto next = applicationAnswers.front();
    applicationAnswers.pop_front();
    return next;
  }

 private:
  std::optional<std::string> answer(std::string kind, PathPanel panel) {
    ++asked;
    panels.push_back({std::move(kind), std::move(panel)});
    if (whileOpen) whileOpen();
    if (answers.empty()) return std::nullopt;
    auto next = answers.front();
    answers.pop_front();
    return next;
  }
};

}  // namespace lw::testing

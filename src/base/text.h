#pragma once
// Small text helpers that log lines and parsers across the layers share.

#include <string>
#include <string_view>
#include <vector>

namespace lw {

// Removes every occurrence of `part` from `text`.
void removeAll(std::string& text, std::string_view part);
// The part after the last '/' (the whole text when there is none).
std::string lastComponent(const std::string& path);
// The last eight characters, enough to tell ids apart in a log line.
std::string lastEight(const std::string& text);
// The parts with the separator between them.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);
// ["a", "b"]
std::string quotedList(const std::vector<std::string>& items);

}  // namespace lw

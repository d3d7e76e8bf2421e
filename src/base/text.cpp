/*
 * Searches, cuts and joins strings; removeAll edits its argument in place, the others return new
 * strings.
 */
#include "base/text.h"

namespace lw {

void removeAll(std::string& text, std::string_view part) {
  // An empty part would match at the same place forever.
  if (part.empty()) return;
  // The search resumes at the cut, so a match formed across it stays: removing "ab" from "aabb"
  // leaves "ab".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

std::string lastComponent(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lastEight(const std::string& text) { return text.size() <= 8 ? text : text.substr(text.size() - 8); }

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string quotedList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", \"" : "\"") + items[i] + "\"";
  return out + "]";
}

}  // namespace lw

#pragma once
// One line an event on standard output: "<emoji> [<TAG>] <message>". Secrets never go in a line.

#include <string>
#include <string_view>
#include <vector>

namespace lw::log {

// Writes the text as one line.
void line(std::string_view text);
// Writes "<emoji> [<tag>] <message>"; an empty emoji or tag is left out with its space.
void event(std::string_view emoji, std::string_view tag, std::string_view message);

// Collects the lines written while it lives (still printing them), for tests.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view fragment) const;
  void clear();
};

}  // namespace lw::log

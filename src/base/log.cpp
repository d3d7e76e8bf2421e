/*
 * Prints log lines to standard output and, while a Capture is alive, also keeps copies in a
 * process-wide buffer. event() builds its text and hands it to line(), which prints and captures
 * under one mutex. Nested captures share the buffer.
 */
#include "base/log.h"

#include <cstdio>
#include <mutex>

namespace lw::log {

namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
int captureDepth = 0;
std::vector<std::string>& captured() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

void line(std::string_view text) {
  std::lock_guard lock(logMutex());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (captureDepth > 0) captured().emplace_back(text);
}

void event(std::string_view emoji, std::string_view tag, std::string_view message) {
  std::string out;
  // The extra 4 covers the space after the emoji, "[" and "] ".
  out.reserve(emoji.size() + tag.size() + message.size() + 4);
  if (!emoji.empty()) {
    out += emoji;
    out += ' ';
  }
  if (!tag.empty()) {
    out += '[';
    out += tag;
    out += "] ";
  }
  out += message;
  line(out);
}

Capture::Capture() {
  std::lock_guard lock(logMutex());
  // A nested capture keeps the lines gathered so far.
  if (captureDepth++ == 0) captured().clear();
}

Capture::~Capture() {
  std::lock_guard lock(logMutex());
  if (--captureDepth == 0) captured().clear();
}

std::vector<std::string> Capture::lines() const {
  std::lock_guard lock(logMutex());
  return captured();
}

// Takes no lock here: count() locks the same non-recursive mutex.
bool Capture::contains(std::string_view fragment) const { return count(fragment) > 0; }

std::size_t Capture::count(std::string_view fragment) const {
  std::lock_guard lock(logMutex());
  std::size_t n = 0;
  for (const auto& l : captured())
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

void Capture::clear() {
  std::lock_guard lock(logMutex());
  captured().clear();
}

}  // namespace lw::log

#pragma once
// The tiling engine's log: execution builds its lines only while logging is on, and the log
// window (its sink) shows them. Main thread only.

#include <functional>
#include <string>
#include <utility>

namespace lw {

class EngineLog {
 public:
  using Sink = std::function<void(const std::string& line)>;

  bool logging() const { return logging_; }
  void setLogging(bool on) { logging_ = on; }
  void setSink(Sink sink) { sink_ = std::move(sink); }

  // Hands the line to the sink while logging is on; otherwise drops it.
  void append(const std::string& line) const {
    if (logging_ && sink_) sink_(line);
  }

 private:
  bool logging_ = false;
  Sink sink_;
};

}  // namespace lw

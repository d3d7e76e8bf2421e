#pragma once
// A point in time as seconds since 2001-01-01 00:00:00 UTC, the form the stored files use.

#include <chrono>
#include <string>

namespace lw {

using WallTime = std::chrono::system_clock::time_point;

class Date {
 public:
  // Seconds between 1970-01-01 and 2001-01-01.
  static constexpr double kReferenceOffset = 978307200.0;

  Date() = default;
  static Date fromReferenceSeconds(double s) { return Date(s); }
  static Date fromUnixSeconds(double s) { return Date(s - kReferenceOffset); }
  static Date fromWallTime(WallTime t);

  double referenceSeconds() const { return seconds_; }
  double unixSeconds() const { return seconds_ + kReferenceOffset; }
  WallTime wallTime() const;

  // "2026-12-16T03:02:20Z" (whole seconds, UTC).
  std::string iso8601() const;

  Date adding(double seconds) const { return Date(seconds_ + seconds); }
  double secondsSince(const Date& other) const { return seconds_ - other.seconds_; }

  auto operator<=>(const Date&) const = default;

 private:
  explicit Date(double s) : seconds_(s) {}
  double seconds_ = 0;
};

}  // namespace lw

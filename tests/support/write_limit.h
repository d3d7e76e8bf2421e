#pragma once
// A folder whose writes fail the way a read-only or a full disk makes them fail. Where this process
// may mount (in a mount namespace of its own, so nothing outside sees it), the folder becomes a
// small tmpfs that is remounted read-only or filled to the last byte; otherwise its write
// permission is taken away, which stands for both (and does nothing for root: `usable()` is false).

#include <filesystem>

namespace lw::testing {

class WriteLimit {
 public:
  // `folder` is created when missing and must be empty.
  explicit WriteLimit(std::filesystem::path folder);
  ~WriteLimit();
  WriteLimit(const WriteLimit&) = delete;
  WriteLimit& operator=(const WriteLimit&) = delete;

  // Whether the limits below can make a write fail here.
  bool usable() const { return mounted_ || !root_; }
  bool mounted() const { return mounted_; }
  void makeReadOnly();
  void fill();
  // Writes work again.
  void lift();

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  bool root_ = false;
  bool readOnly_ = false;
};

}  // namespace lw::testing

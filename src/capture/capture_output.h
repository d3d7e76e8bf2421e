#pragma once
// Asks another program for information during a capture: one run with a hard time limit, its
// standard output through a private file that never outlives the call.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace lw {

namespace platform {
class ProcessRunner;
}

// The user's temporary folder ($TMPDIR, else /tmp).
std::filesystem::path captureTemporaryFolder();

// The program's standard output as UTF-8 text; none when it could not start, outlived `limit`
// (it is then ended and reaped), exited unsuccessfully, or wrote nothing or no valid UTF-8.
// The output goes to "larchwise-capture-<UUID>" in `temporaryFolder`, created 0600 and removed.
std::optional<std::string> runSubprocessWithTimeout(
    platform::ProcessRunner& runner, const std::string& path, const std::vector<std::string>& arguments, Seconds limit,
    const std::filesystem::path& temporaryFolder = captureTemporaryFolder());

// An answer without ASCII white space at either end.
std::string trimmedOutput(std::string_view text);

}  // namespace lw

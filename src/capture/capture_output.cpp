#include "capture/capture_subprocess.h"

#include "base/log.h"
#include "base/uuid.h"
#include "platform/process/process_runner.h"
#include "spaces/window_filters.h"

namespace lw {

namespace {
void processLine(const std::string& message) { log::event("\U0001F4F8", "CAPTURE/PROCESS", message); }
}  // namespace

std::filesystem::path captureTemporaryFolder() {
  std::error_code ec;
  auto folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

std::optional<std::string> runSubprocessWithTimeout(platform::ProcessRunner& runner, const std::string& path,
                                                    const std::vector<std::string>& arguments, Seconds limit,
                                                    const std::filesystem::path& temporaryFolder) {
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto outputFile = temporaryFolder / ("larchwise-capture-" + Uuid::random().str());
  auto outcome = runner.runToFile(argv, {}, limit, outputFile);
  if (outcome.outputFileRefused) return std::nullopt;
  switch (outcome.end) {
    case platform::RunOutcome::End::failedToStart:
      processLine("failed: " + outcome.error);
      return std::nullopt;
    case platform::RunOutcome::End::timedOut:
      processLine(std::filesystem::path(path).filename().string() + " timed out after " + decimalText(limit.count()) +
                  "s");
      return std::nullopt;
    case platform::RunOutcome::End::exited:
      break;
  }
  if (!outcome.exit.succeeded()) return std::nullopt;
  if (!outcome.error.empty()) {
    processLine("failed: " + outcome.error);
    return std::nullopt;
  }
  return outcome.output;
}

std::string trimmedOutput(std::string_view text) {
  const char* space = " \t\n\r\v\f";
  auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace lw

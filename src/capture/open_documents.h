#pragma once
// The documents and folders an application has open, as launch options of its workspace entry.
// The texts come from a source (a window's document attribute: a file URL or a plain path); the
// rules that turn them into options are pure.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/application_info.h"
#include "platform/process_id.h"

namespace lw {

namespace platform {
struct RunningApplication;
}

// A file option for anything that is not a directory, and for a directory with an extension
// (a package document); a folder option for other directories.
bool documentOptionIsFile(const std::string& path, bool isDirectory);

// Whether a path exists and is a directory; none when it does not exist.
using PathKindProbe = std::function<std::optional<bool>(const std::string& path)>;
PathKindProbe filesystemPathKind();

// Document texts in window order → options: file URLs become their decoded path, other texts are
// taken as they stand; empty, repeated and vanished paths are skipped.
std::vector<AppOption> documentOptions(const std::vector<std::string>& documentTexts, const PathKindProbe& kindOf);

// Where the document texts of an application's windows come from.
class OpenDocumentSource {
 public:
  virtual ~OpenDocumentSource() = default;
  // In window order; none when they cannot be read.
  virtual std::optional<std::vector<std::string>> documentTexts(pid_t pid) = 0;
};

// X11 windows carry no document attribute, and guessing from titles or open files would capture
// the wrong things: this source says so once and reads nothing. One per capture.
class UnavailableOpenDocumentSource final : public OpenDocumentSource {
 public:
  std::optional<std::vector<std::string>> documentTexts(pid_t pid) override;

 private:
  bool said_ = false;
};

std::vector<AppOption> collectOpenDocuments(OpenDocumentSource& source, const platform::RunningApplication& app,
                                            const PathKindProbe& kindOf = filesystemPathKind());

}  // namespace lw

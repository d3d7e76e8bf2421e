#include "store/profile_files.h"

#include <random>
#include <sstream>

#include "base/files.h"
#include "base/log.h"
#include "store/profile_load_status.h"

namespace lw {

namespace fs = std::filesystem;

ProfileStorePaths ProfileStorePaths::fromXdg(const files::XdgDirs& dirs) {
  ProfileStorePaths p;
  p.applicationSupport = dirs.dataHome;
  return p;
}

std::optional<fs::path> ProfileStorePaths::containerProfilesFile() const {
  if (!libraryFolder) return std::nullopt;
  return *libraryFolder / "Containers" / "com.quenbydastrel.larchwise" / "Data" / "Library" / "Application Support" /
         "Larchwise" / kLegacyProfilesFileName;
}

void migrateLegacyDataFolder(const ProfileStorePaths& paths) {
  std::error_code ec;
  const fs::path legacy = paths.legacyDataDirectory();
  const fs::path target = paths.appDataDirectory();
  if (!fs::exists(legacy, ec)) return;
  if (fs::exists(fs::symlink_status(target, ec))) return;
  fs::rename(legacy, target, ec);
}

fs::path storageDirectory(const ProfileStorePaths& paths) {
  const fs::path dir = paths.appDataDirectory();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) {
    migrateLegacyDataFolder(paths);
    (void)files::createDirectories(dir);
  }
  return dir;
}

namespace {

fs::path backupPath(const fs::path& file, Date now, const std::string& extraSuffix) {
  std::string stamp = now.iso8601();
  for (char& c : stamp)
    if (c == ':') c = '-';
  std::string name = file.stem().string() + ".decode-failed-" + stamp + extraSuffix;
  const std::string ext = file.extension().string();  // ".json", or empty
  if (ext.size() > 1) name += ext;
  return file.parent_path() / name;
}

std::string uniqueSuffix() {
  std::random_device rd;
  std::ostringstream out;
  out << '-' << std::hex << (static_cast<unsigned long long>(rd()) << 32 | rd());
  return out.str();
}

}  // namespace

Result<fs::path> backUpUnreadableFile(const fs::path& file, Date now) {
  fs::path target = backupPath(file, now, "");
  if (auto r = files::copyExclusive(file, target, files::kPrivateMode); !r) return r.error();
  return target;
}

namespace {

// A backup of `file` made before with the same bytes: each start that finds the same damaged file
// points at that copy instead of making another.
std::optional<fs::path> existingBackupOf(const fs::path& file) {
  auto bytes = files::readWholeFile(file);
  if (!bytes) return std::nullopt;
  const std::string prefix = file.stem().string() + ".decode-failed-";
  const std::string ext = file.extension().string();
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (ext.size() > 1 && (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0))
      continue;
    std::error_code sizeError;
    if (it->file_size(sizeError) != bytes.value().size() || sizeError) continue;
    auto candidate = files::readWholeFile(it->path(), bytes.value().size(), files::Symlinks::refuse);
    if (candidate && candidate.value() == bytes.value()) return it->path();
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> backUpUnreadableFileSafely(const fs::path& file, Date now) {
  if (auto existing = existingBackupOf(file)) {
    log::event("📦", "",
               "The damaged " + file.filename().string() + " was backed up before as " + existing->filename().string() +
                   "; no new copy made");
    return existing;
  }
  auto first = backUpUnreadableFile(file, now);
  if (first) return first.value();
  log::event("⚠️", "",
             "Backup of " + file.filename().string() + " failed: " + first.error().message + " — trying a unique name");
  fs::path target = backupPath(file, now, uniqueSuffix());
  if (auto r = files::copyExclusive(file, target, files::kPrivateMode); !r) {
    log::event("❌", "", "Backup of " + file.filename().string() + " failed: " + r.error().message);
    return std::nullopt;
  }
  return target;
}

std::string readProfileFileData(const fs::path& file, Date now) {
  std::error_code ec;
  if (const auto size = fs::file_size(file, ec); !ec && size > kMaxWorkspaceFileBytes) {
    const std::string reason = file.filename().string() + " holds " + std::to_string(size / (1024 * 1024)) +
                               " MB, more than the " + std::to_string(kMaxWorkspaceFileBytes / (1024 * 1024)) +
                               " MB Larchwise loads";
    log::line("❌ " + reason + "; it is kept as it is");
    // Kept, with a copy, so that starting empty cannot destroy it.
    auto backup = backUpUnreadableFileSafely(file, now);
    throw ProfileLoadError::decodeFailedWithExistingData(file, backup, Error{reason});
  }
  auto data = files::readWholeFile(file, kMaxWorkspaceFileBytes);
  if (!data) throw ProfileLoadError::fileUnreadable(file, data.error());
  if (data.value().empty()) {
    auto backup = backUpUnreadableFileSafely(file, now);
    throw ProfileLoadError::decodeFailedWithExistingData(file, backup, fileReadCorruptFileError());
  }
  return std::move(data).value();
}

}  // namespace lw

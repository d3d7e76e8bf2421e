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

std::optional<fs::path> backUpUnreadableFileSafely(const fs::path& file, Date now) {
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
  auto data = files::readWholeFile(file);
  if (!data) throw ProfileLoadError::fileUnreadable(file, data.error());
  if (data.value().empty()) {
    auto backup = backUpUnreadableFileSafely(file, now);
    throw ProfileLoadError::decodeFailedWithExistingData(file, backup, fileReadCorruptFileError());
  }
  return std::move(data).value();
}

}  // namespace lw

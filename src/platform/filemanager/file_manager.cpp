#include "platform/filemanager/file_manager.h"

namespace lw {

std::string fileURI(const std::filesystem::path& absolute) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

std::vector<std::string> showItemsCommand(const std::filesystem::path& file) {
  return {"dbus-send",
          "--session",
          "--print-reply",
          "--reply-timeout=5000",
          "--dest=org.freedesktop.FileManager1",
          "--type=method_call",
          "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1.ShowItems",
          "array:string:" + fileURI(file),
          "string:"};
}

std::vector<std::string> showFoldersCommand(const std::vector<std::filesystem::path>& folders) {
  std::string uris;
  for (const auto& folder : folders) uris += (uris.empty() ? "" : ",") + fileURI(folder);
  return {"dbus-send",
          "--session",
          "--print-reply",
          "--reply-timeout=5000",
          "--dest=org.freedesktop.FileManager1",
          "--type=method_call",
          "/org/freedesktop/FileManager1",
          "org.freedesktop.FileManager1.ShowFolders",
          "array:string:" + uris,
          "string:"};
}

std::vector<std::string> openFolderCommand(const std::filesystem::path& file) {
  return {"xdg-open", file.parent_path().string()};
}

}  // namespace lw

#pragma once
// The host's side of the bridge folder: where it is, and how its small JSON files are written and read.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lwhost {

namespace fs = std::filesystem;

struct BridgePaths {
  fs::path root;           // <home>/.cache/larchwise/FirefoxBridge/<browser pid>[-<host pid>]
  fs::path marker;         // connection.json, our heartbeat
  fs::path request;        // request.json, written by the application
  fs::path response;       // response.json, the extension's answer
  bool ownFolder = false;  // the folder is this host's alone, and goes with it

  // Built from the home folder alone: Firefox starts us with an environment of its own, and the
  // application must find the same folder whatever its XDG variables say.
  // Firefox runs one process per profile: the browser's process names the folder.
  static BridgePaths forBrowser(const fs::path& home, std::int32_t browserPID);
  // A Chromium-family browser runs every profile in one process and starts one host for each
  // profile's companion: each host gets a folder of its own, "<browser pid>-<host pid>".
  static BridgePaths forChromiumHost(const fs::path& home, std::int32_t browserPID, std::int32_t hostPID);
};

// $HOME, else the password database.
fs::path homeFolder();

// Creates the folder and its missing parents as 0700, then trusts it only when it is a folder that
// belongs to this user and that nobody else can write to.
bool prepareBridgeFolder(const fs::path& root);

// Compact JSON through a temporary file renamed over the target; the file is 0600 from the start.
bool writeJsonFile(const fs::path& path, const nlohmann::json& object);

// The file's JSON when it is readable and holds an object.
std::optional<nlohmann::json> readJsonObject(const fs::path& path);

// A random UUID in canonical upper-case text.
std::string newSessionId();
// Canonical 8-4-4-4-12 hexadecimal text, either letter case.
bool isUuidText(std::string_view text);

}  // namespace lwhost

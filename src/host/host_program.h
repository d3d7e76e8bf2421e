#pragma once
// The host program's start and run, apart from main() so that tests can reach its pieces.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/bridge_files.h"
#include "host/framing.h"
#include "host/host_relay.h"

namespace lwhost {

// The companion's Firefox add-on id and its Chromium origin: the only callers the host serves.
extern const char* const kCompanionAddonId;
extern const char* const kChromiumCompanionOrigin;

// Firefox passes the manifest path and the caller's add-on id; a Chromium-family browser passes the
// caller's origin. Either must match exactly.
bool argumentsAccepted(const std::vector<std::string>& args);
// The caller is the Chromium companion (accepted arguments, the origin form).
bool calledByChromium(const std::vector<std::string>& args);

struct HostRun {
  fs::path home;
  std::int32_t hostPID = 0;
  std::int32_t browserPID = 0;
  bool chromium = false;  // one host per profile: a folder of our own
  ReadFn input;
  WriteFn output;
  HostRelay::NowFn now;
  std::chrono::milliseconds heartbeatInterval{250};
};

// Exit status when the bridge folder cannot be made or is not safely ours.
constexpr int kBridgeFolderUnusable = 2;

// Makes the bridge folder, beats and relays until standard input ends, then cleans up.
// Returns the exit status.
int runHost(const HostRun& run);

}  // namespace lwhost

#pragma once
// The real `larchwise` executable for the x11 tests: started in a scratch home, with no desktop
// environment's own tools and its output in a file that the tests read back.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

namespace lw::testing {

// The line the launch writes with the card's final state.
inline constexpr const char* kFinalCardLine = "\U0001FA9F [HUD] terminal=";

// `home` gets the XDG folders beneath it; `runtime` is the runtime folder (mode 0700), none when
// empty; `environment` holds further NAME=value settings.
std::unique_ptr<ChildProcess> startLarchwise(const std::string& executable, const std::filesystem::path& home,
                                             const std::filesystem::path& runtime,
                                             const std::vector<std::string>& arguments,
                                             const std::filesystem::path& log,
                                             const std::vector<std::string>& environment = {});

// defaults.json of a returning user: the onboarding done and this version's What's New seen, so a
// start shows the main window alone. `more` holds further members ("\"key\": value, …").
std::string returningUserDefaults(const std::string& more = {});

// The file's whole text; empty when it cannot be read.
std::string readText(const std::filesystem::path& file);

}  // namespace lw::testing

#pragma once
// The identity an application's stored path stands for, read from the file itself.

#include <optional>
#include <string>

namespace lw::apps {

// A desktop file's id through the identity table, or a well-known executable's identifier;
// nothing for a path that does not exist, a file that is not an application entry, or an
// executable that the identity table does not know.
std::optional<std::string> appIdentityAtPath(const std::string& path);

}  // namespace lw::apps

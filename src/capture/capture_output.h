#pragma once
// Reading the text a browser or file manager gives a capture.

#include <string>
#include <string_view>

namespace lw {

// An answer without ASCII white space at either end.
std::string trimmedOutput(std::string_view text);

}  // namespace lw

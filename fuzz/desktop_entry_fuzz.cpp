// Desktop entries, plain and localised, and the Exec line of whatever parses.

#include "fuzz_support.h"
#include "platform/apps/desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = lw::fuzz::textOf(data, size);
  for (std::string_view locale : {"", "de_DE.UTF-8@euro"}) {
    if (auto entry = lw::apps::parseDesktopEntry(text, locale)) (void)lw::apps::splitExec(entry->exec);
  }
  (void)lw::apps::splitExec(text);
  return 0;
}

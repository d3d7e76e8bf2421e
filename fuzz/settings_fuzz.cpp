// The settings file as the application opens it at start, then one write and typed reads of every key.

#include <memory>

#include "base/json.h"
#include "base/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto path = lw::fuzz::scratchFolder() / "defaults.json";
  if (!lw::files::writeAtomically(path, lw::fuzz::textOf(data, size))) return 0;
  lw::Settings settings(std::make_unique<lw::JsonFileSettingsBackend>(path));
  settings.setString("LastWrite", "x");
  auto all = settings.snapshot();
  for (auto it = all.begin(); it != all.end(); ++it) {
    (void)settings.boolValue(it.key());
    (void)settings.integer(it.key());
    (void)settings.doubleValue(it.key());
    (void)settings.string(it.key());
    (void)settings.stringArray(it.key());
    (void)settings.data(it.key());
  }
  return 0;
}

#!/usr/bin/env bash
# The layer check passes on the tree and fails on each kind of probe it must see.
# Usage: check_layers_test.sh <source root>
set -euo pipefail
source_root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

mkdir -p "$scratch/tree"
cp -r "$source_root/src" "$scratch/tree/src"

check() { LAYERS_ROOT="$scratch/tree" bash "$source_root/scripts/check-layers" >"$scratch/out" 2>&1; }

# expect <pass|fail> <file> <line> <description>: the line is added to the file for one run.
expect() {
  local want=$1 file=$2 line=$3 what=$4 path="$scratch/tree/$2"
  local existed=false
  if [ -f "$path" ]; then existed=true; cp "$path" "$scratch/saved"; fi
  mkdir -p "$(dirname "$path")"
  printf '%s\n' "$line" >>"$path"
  local got=pass
  check || got=fail
  if $existed; then cp "$scratch/saved" "$path"; else rm -f "$path"; fi
  if [ "$got" != "$want" ]; then
    echo "FAILED: $what: expected $want, got $got"; cat "$scratch/out"; status=1
  elif [ "$want" = fail ] && ! grep -q "$file" "$scratch/out"; then
    echo "FAILED: $what: the report does not name $file"; cat "$scratch/out"; status=1
  fi
}

if ! check; then echo "FAILED: the tree itself does not pass"; cat "$scratch/out"; exit 1; fi

expect fail src/spaces/probe.cpp '#include <unistd.h>' "unistd in the core"
expect fail src/model/probe.h '#include <sys/stat.h>' "a sys/ header in the core"
expect fail src/launch/probe.cpp '#include <csignal>' "signals in the core"
expect fail src/store/probe.cpp '#include <pwd.h>' "the password database in the core"
expect fail src/capture/probe.cpp 'auto exe = "/proc/self/exe";' "a /proc path in the core"
expect fail src/capture/probe.cpp '#include "platform/apps/linux/proc_process_table.h"' "a Linux backend in the core"
expect fail src/ui/probe.cpp '#include "platform/windows/x11/x11_window_system.h"' "an X11 backend in a view"
expect fail src/base/probe.cpp '#include <fcntl.h>' "fcntl in the base outside its file service"
expect fail src/spaces/probe.cpp '#include <xcb/xcb.h>' "xcb in the core"
expect pass src/platform/apps/linux/probe.cpp '#include <unistd.h>' "unistd in a Linux backend"
expect pass src/platform/apps/probe.h '#include <sys/types.h>' "sys/types in a layer interface"
expect pass src/app/probe.cpp '#include "platform/apps/linux/proc_process_table.h"' "the shell wiring a backend"
expect pass src/base/files.cpp '#include <poll.h>' "the base's file service"

# A circle: the report names its folders and, for each edge, one include line.
expect fail src/platform/probe.cpp '#include "sync/sync_log_buffer.h"' "the platform layer including sync"
if ! grep -q "in a circle: .*platform.*sync" "$scratch/out" || ! grep -q "sync -> platform: src/sync/" "$scratch/out"; then
  echo "FAILED: the circle report does not name its folders and an include line of each edge"; cat "$scratch/out"
  status=1
fi
expect fail src/capture/probe.h '#include "launch/open_tab_filter.h"' "capture including launch"
expect fail src/ui/main/probe.cpp '#include "onboarding/onboarding_flow.h"' "a view including the onboarding"
expect pass src/launch/probe.cpp '#include "capture/browser_capture.h"' "launch including capture, below it"

# The code speaks this desktop's words; the other platform's stay only in literals and no file name.
expect fail src/sync/probe.cpp 'class CloudKitMirror {};' "the other platform's name for sync"
expect fail src/launch/probe.cpp '// moves the AXWindow of the entry' "the other platform's word in a comment"
expect pass src/sync/probe.cpp 'auto key = "CloudKitSyncEnabled";  // the stored key' "a stored key in a literal"
expect pass src/model/probe.cpp 'auto k = R"({"bundleIdentifier":"x"})";' "a stored key in a raw literal"
expect fail src/sync/cloudkit_probe.cpp '// empty' "a file named in the other platform's words"

# The launch keeps its state in its run.
expect fail src/launch/probe.h 'void place(BrowserLauncher& launcher);' "a launch step taking the launcher"
expect fail src/launch/probe.cpp 'void place(std::int64_t generation) {}' "a launch function taking a generation"
expect fail src/app/probe.cpp 'class LateLaunchStages {};' "a forwarding stage"

[ $status -eq 0 ] && echo "check-layers: every probe answered as expected"
exit $status

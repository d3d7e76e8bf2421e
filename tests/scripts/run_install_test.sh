#!/usr/bin/env bash
# What the README tells a new user to do from source: `scripts/run` builds, then
# `cmake --install build-app --prefix ~/.local` installs. The build scripts/run makes must hold every
# file the install copies (the host and the browser companion too), so the install succeeds and the
# setup sheet finds the companion. No display: the application, started by scripts/run, says so
# and ends.
# Usage: run_install_test.sh <source root> <build folder for scripts/run, kept between runs>
set -euo pipefail
source_root=$1
run_build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BUILD_DIR="$run_build" JOBS="${JOBS:-$(nproc)}" \
  bash "$source_root/scripts/run" >"$scratch/run.log" 2>&1 || status=$?
if ! grep -q 'no X11 display' "$scratch/run.log"; then
  cat "$scratch/run.log" >&2
  echo "FAIL: scripts/run did not build and start the application (exit status $status)" >&2
  exit 1
fi

prefix="$scratch/prefix"
cmake --install "$run_build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install of the build scripts/run made" >&2
  exit 1
}
for f in bin/larchwise bin/larchwise-firefox-host share/larchwise/larchwise-companion.xpi \
  share/larchwise/ChromiumCompanion/manifest.json share/larchwise/ChromiumCompanion/background.js \
  lib/mozilla/native-messaging-hosts/app.larchwise.firefox.json share/applications/larchwise.desktop; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -s "$prefix/share/larchwise/larchwise-companion.xpi" ] || fail "the companion .xpi is empty"
exit $((failures > 0))

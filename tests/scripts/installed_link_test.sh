#!/usr/bin/env bash
# An installation for one user (cmake --install into ~/.local, as the README says) answers
# larchwise:// links: xdg-open finds the menu entry that claims the scheme, which starts the installed
# executable with the link, and the copy already running on the display handles it.
# Runs on the private X display of the x11 tests, in a scratch home.
# Usage: installed_link_test.sh <build folder>
set -euo pipefail
build=$1
scratch=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- the application's output:" >&2
  cat "$scratch/app.log" >&2 || true
  echo "--- xdg-open's output:" >&2
  cat "$scratch/xdg-open.log" >&2 || true
  exit 1
}

[ -n "${DISPLAY:-}" ] || {
  echo "FAIL: no DISPLAY (the x11 tests run under scripts/test's private Xvfb)" >&2
  exit 1
}
home="$scratch/home"
mkdir -p "$home/.config/larchwise" "$scratch/runtime" "$scratch/no-system-data"
chmod 700 "$scratch/runtime"
# A returning user: no introduction, no consent question over the window.
echo '{"hasCompletedOnboarding": true, "analytics_prompt_shown": true}' >"$home/.config/larchwise/defaults.json"

cmake --install "$build" --prefix "$home/.local" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  exit 1
}
update-desktop-database "$home/.local/share/applications"

# The generic opener (no desktop environment named, no browser fallback), seeing only this home's
# menu entries; ~/.local/bin on PATH as a login profile puts it.
run_here=(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID
  BROWSER=false HOME="$home" PATH="$home/.local/bin:$PATH" XDG_RUNTIME_DIR="$scratch/runtime"
  XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
  XDG_STATE_HOME="$home/.local/state" XDG_DATA_DIRS="$scratch/no-system-data")

"${run_here[@]}" "$home/.local/bin/larchwise" >"$scratch/app.log" 2>&1 &
app_pid=$!
# Its window shows once it has started and listens for later starts.
for _ in $(seq 300); do
  xwininfo -name Larchwise >/dev/null 2>&1 && break
  kill -0 "$app_pid" 2>/dev/null || fail "the installed larchwise exited at start"
  sleep 0.1
done
xwininfo -name Larchwise >/dev/null 2>&1 || fail "the installed larchwise showed no window"

id=0E7B6B7C-3F0A-4C55-9E2D-6A1F2B3C4D5E
"${run_here[@]}" xdg-open "larchwise://edit?profileId=$id&source=test" >"$scratch/xdg-open.log" 2>&1 ||
  fail "xdg-open refused the larchwise:// link"
for _ in $(seq 300); do
  grep -qF "larchwise://edit — profile not found: $id" "$scratch/app.log" && exit 0
  sleep 0.1
done
fail "the running larchwise did not receive the link opened with xdg-open"

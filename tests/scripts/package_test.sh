#!/usr/bin/env bash
# Packages the already built tree the way scripts/package does (without compressing) and checks the
# result: every file a desktop, a browser and dpkg need is in place, the menu entry and the
# software centre's description validate, the libraries' dependencies were found, and
# `cmake --install --prefix` gives the same layout as the package.
# Usage: package_test.sh <build folder> <node>
set -euo pipefail
build=$1
node=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is missing (scripts/bootstrap package installs it)" >&2
    exit 1
  }
done

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=none >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  exit 1
}
debs=("$scratch"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack made no single .deb" >&2
  exit 1
fi
deb=${debs[0]}
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

# The files named for a package a user installs.
required=(
  usr/bin/larchwise
  usr/bin/larchwise-firefox-host
  usr/share/applications/larchwise.desktop
  usr/share/metainfo/app.larchwise.larchwise.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/larchwise.svg
  usr/share/larchwise/sync-server-setup
  usr/share/larchwise/sync-schema.sql
)
for size in 16 22 24 32 48 64 128 256; do
  required+=("usr/share/icons/hicolor/${size}x${size}/apps/larchwise.png")
done
while IFS= read -r manifest; do
  [ -n "$manifest" ] || continue
  case "$manifest" in
    etc/*) required+=("$manifest") ;;
    *) required+=("usr/$manifest") ;;
  esac
done <"$build/native-messaging-manifests.txt"
grep -q '^lib/mozilla/native-messaging-hosts/' "$build/native-messaging-manifests.txt" ||
  fail "no Firefox manifest among the installed ones"
for f in "${required[@]}"; do
  [ -f "$root/$f" ] || fail "missing from the package: /$f"
done
for f in usr/bin/larchwise usr/bin/larchwise-firefox-host usr/share/larchwise/sync-server-setup; do
  [ -x "$root/$f" ] || fail "/$f is not executable"
done
compgen -G "$root/usr/share/larchwise/licenses/*.txt" >/dev/null || fail "no licence texts in /usr/share/larchwise/licenses"
compgen -G "$root/usr/share/larchwise/resources/animations/*" >/dev/null || fail "no release-note media in /usr/share/larchwise/resources"
compgen -G "$root/usr/share/larchwise/*.xpi" >/dev/null || [ -f "$root/usr/share/larchwise/FirefoxCompanion/manifest.json" ] ||
  fail "the companion is not in /usr/share/larchwise"
# Nothing lands outside the folders a package of this kind owns.
outside=$(cd "$root" && find . -type f | sed 's|^\./||' | grep -Ev '^(usr/(bin|share|lib)/|etc/)' || true)
[ -z "$outside" ] || fail "files outside /usr/bin, /usr/share, /usr/lib, /etc: $outside"

# Each manifest names the installed host, which is in the package.
while IFS= read -r manifest; do
  [ -n "$manifest" ] || continue
  case "$manifest" in etc/*) file="$root/$manifest" ;; *) file="$root/usr/$manifest" ;; esac
  [ -f "$file" ] || continue
  host=$("$node" -e 'const m = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    if (m.type !== "stdio" || m.name + ".json" !== require("path").basename(process.argv[1])) process.exit(1);
    if (!(m.allowed_extensions || m.allowed_origins || []).length) process.exit(1);
    console.log(m.path);' "$file") || {
    fail "$manifest is not a stdio manifest of its own name admitting the companion"
    continue
  }
  [ "$host" = /usr/bin/larchwise-firefox-host ] || fail "$manifest names $host, not /usr/bin/larchwise-firefox-host"
done <"$build/native-messaging-manifests.txt"

desktop="$root/usr/share/applications/larchwise.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
grep -qx 'Exec=larchwise %u' "$desktop" || fail "the menu entry does not pass links on (Exec=larchwise %u)"
grep -q '^MimeType=.*x-scheme-handler/larchwise;' "$desktop" || fail "the menu entry does not claim larchwise:// links"
appstreamcli validate --no-net "$root/usr/share/metainfo/app.larchwise.larchwise.metainfo.xml" ||
  fail "appstreamcli refuses the metainfo"

# dpkg-shlibdeps found the linked libraries; xdg-open is asked for by name.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libqt6widgets6 libxcb1 libpq5 xdg-utils; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = larchwise ] || fail "the package is not named larchwise"

# cmake --install to a prefix gives the package's layout under that prefix (/etc under <prefix>/etc).
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  exit 1
}
(cd "$root" && find . -type f | sed -e 's|^\./usr/||' -e 's|^\./||' | sort) >"$scratch/package.list"
(cd "$scratch/prefix" && find . -type f | sed 's|^\./||' | sort) >"$scratch/prefix.list"
diff -u "$scratch/package.list" "$scratch/prefix.list" >&2 || fail "cmake --install and the package differ in layout"
firefox_manifest="$scratch/prefix/lib/mozilla/native-messaging-hosts/app.larchwise.firefox.json"
grep -qF "\"$scratch/prefix/bin/larchwise-firefox-host\"" "$firefox_manifest" ||
  fail "the prefix install's Firefox manifest does not name $scratch/prefix/bin/larchwise-firefox-host"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; package contents:" >&2
  dpkg-deb -c "$deb" >&2
  exit 1
fi
echo "package $(basename "$deb") checked: $(wc -l <"$scratch/package.list") files"

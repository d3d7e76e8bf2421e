#!/usr/bin/env bash
# The README a new user follows: each subject in one section (two sections on one subject drift
# apart and contradict each other), and every build option it tells them to pass exists.
# Usage: readme_test.sh <source root>
set -euo pipefail
root=$1
readme="$root/README.md"
status=0

repeated=$(grep -E '^#{1,6} ' "$readme" | sort | uniq -d)
if [ -n "$repeated" ]; then
  echo "FAIL: sections that appear more than once: $repeated" >&2
  status=1
fi

for option in $(grep -oE -- '-D[A-Z][A-Z0-9_]+' "$readme" | sort -u); do
  name=${option#-D}
  grep -rqE "(option|set)\\($name " --include=CMakeLists.txt --include='*.cmake' "$root" ||
    { echo "FAIL: the README names $option, which no CMake file defines" >&2; status=1; }
done
exit $status

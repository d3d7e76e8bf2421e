#!/usr/bin/env bash
# scripts/run and scripts/build hand the number of build jobs to CMake: JOBS first, then
# CMAKE_BUILD_PARALLEL_LEVEL, else one a core. A stand-in cmake records its arguments.
# Usage: build_jobs_test.sh <source root>
set -euo pipefail
source_root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

mkdir -p "$scratch/tree/scripts" "$scratch/bin" "$scratch/build/bin"
cp "$source_root/scripts/run" "$source_root/scripts/build" "$scratch/tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$scratch/tree/scripts/bootstrap"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$scratch/cmake.log" >"$scratch/bin/cmake"
printf '#!/bin/sh\nexit 0\n' >"$scratch/build/bin/larchwise"
chmod +x "$scratch/bin/cmake" "$scratch/build/bin/larchwise"
touch "$scratch/build/build.ninja"
cores=$(nproc)

# expect <script> <jobs wanted> <environment…>
expect() {
  local script=$1 want=$2
  shift 2
  rm -f "$scratch/cmake.log"
  env -u JOBS -u CMAKE_BUILD_PARALLEL_LEVEL PATH="$scratch/bin:$PATH" BUILD_DIR="$scratch/build" "$@" \
    bash "$scratch/tree/scripts/$script" >/dev/null 2>&1 || true
  local got
  got=$(grep -o -- '--parallel [0-9]*' "$scratch/cmake.log" 2>/dev/null || echo "no --parallel")
  if [ "$got" != "--parallel $want" ]; then
    echo "FAIL: $script with ${*:-nothing set}: $got, want --parallel $want" >&2
    status=1
  fi
}

for script in run build; do
  expect "$script" 3 JOBS=3
  expect "$script" 5 CMAKE_BUILD_PARALLEL_LEVEL=5
  expect "$script" 3 JOBS=3 CMAKE_BUILD_PARALLEL_LEVEL=5
  expect "$script" "$cores"
done
exit $status

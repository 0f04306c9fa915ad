#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the AddressSanitizer +
# UndefinedBehaviorSanitizer build, then the Windows x64 build (mingw-w64)
# with its whole suite under Wine. Installs missing packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

for preset in default asan windows; do
  echo "== $preset build =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# A short fuzzing run of the name services on a copy of the seed corpus, so
# that the inputs the fuzzer adds stay out of the repository.
echo "== fuzz build =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/names/* "$corpus"/
# A failing input is kept in build/fuzz/.
build/fuzz/bin/names_fuzz -max_total_time=10 -artifact_prefix=build/fuzz/ "$corpus"

#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the AddressSanitizer +
# UndefinedBehaviorSanitizer build, then the Windows x64 build (mingw-w64)
# with its whole suite under Wine. Installs missing packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

# Every tracked C and C++ source is formatted as .clang-format says.
echo "== format =="
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

log=$(mktemp)
trap 'rm -f "$log"' EXIT
passed=0
failed=0
for preset in default asan windows; do
  echo "== $preset build =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  # The reference manual fails on any warning, an undocumented member included.
  # The Windows SDK archive holds it as well.
  if [[ $preset != asan ]]; then cmake --build --preset "$preset" --target docs; fi
  repeat=()
  # Under Wine a program start has once failed on a loaded machine; a test
  # that fails twice in a row still fails the run.
  [[ $preset == windows ]] && repeat=(--repeat until-pass:2)
  # A failing suite is counted and the others still run; the closing line
  # and the exit status report it.
  ctest --preset "$preset" "${repeat[@]}" | tee "$log" || true
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done

# A short fuzzing run of the name services on a copy of the seed corpus, so
# that the inputs the fuzzer adds stay out of the repository.
echo "== fuzz build =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$log"' EXIT
cp fuzz/corpus/names/* "$corpus"/
# A failing input is kept in build/fuzz/.
build/fuzz/bin/names_fuzz -max_total_time=10 -artifact_prefix=build/fuzz/ "$corpus"
# The same for the reading of a bus message's buffer.
stream_corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$stream_corpus" "$log"' EXIT
cp fuzz/corpus/stream/* "$stream_corpus"/
build/fuzz/bin/stream_fuzz -max_total_time=10 -artifact_prefix=build/fuzz/ "$stream_corpus"

# One closing line for all three suites.
echo "tests: $passed passed, $failed failed"
((failed == 0))

#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the unit tests in a plain
# build (in the C locale's and in a comma locale's environment) and again
# under the address and undefined-behaviour sanitizers, then a short run of
# every fuzz target, with the member-naming check on the clang tree.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

echo "== plain build"
bash scripts/build.sh build
python3 scripts/check_layers.py --build build
ctest --test-dir build -j"$jobs" --timeout 600

echo "== plain tests under a comma locale"
# Number texts must not follow the user's locale: the whole suite again
# where the decimal separator is a comma.
comma=de_DE.UTF-8
locale -a | grep -qix 'de_DE.utf8' || { echo "the locale $comma is missing (locales-all)"; exit 1; }
LC_ALL=$comma ctest --test-dir build -j"$jobs" --timeout 600

echo "== sanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/build.sh build-asan -DTQ_SANITIZE=ON -DTQ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-asan -j"$jobs" --timeout 900

echo "== clang build"
# Each fuzz target keeps its own sanitizer defaults (leak detection is on
# unless the target's inputs may describe reference cycles).
unset ASAN_OPTIONS LSAN_OPTIONS
cmake -S . -B build-fuzz -G Ninja -DTQ_FUZZ=ON -DTQ_TESTS=OFF -DTQ_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
ninja -C build-fuzz fuzzers

echo "== member names"
# The clang tree's compile commands cover every program source; .clang-tidy
# holds the rule and the members that keep the names the documents give them.
run-clang-tidy -p build-fuzz -j"$jobs" -quiet "$root/(Application|Frameworks|Ombrettes|Platform)/.*\.cpp$" \
  >build-fuzz/clang-tidy.log 2>&1 || { grep -E 'error:' build-fuzz/clang-tidy.log | sort -u; exit 1; }

echo "== fuzz targets"
seconds=${TQ_FUZZ_SECONDS:-20}
# A fixed seed: a run explores the same inputs on every machine, so that a
# landing passes or fails on its own code, not on the luck of the draw.
# Longer runs with other seeds are for looking for new faults.
seed=${TQ_FUZZ_SEED:-1}
passed=0
failed=0
for target in build-fuzz/stage/bin/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds=fuzz/corpus/${name#fuzz_}
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  # A target may have a dictionary of the words its inputs are made of.
  dictionary=()
  [ -f "fuzz/${name#fuzz_}.dict" ] && dictionary=(-dict="fuzz/${name#fuzz_}.dict")
  if "$target" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      "${dictionary[@]}" "$corpus" >"build-fuzz/$name.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz target $name failed:"
    tail -40 "build-fuzz/$name.log"
  fi
  rm -rf "$corpus"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   build/main   the optimised build with debug info: all tests, benchmarks
#   build/asan   AddressSanitizer + UndefinedBehaviorSanitizer: the unit tests
#   build/tsan   ThreadSanitizer: the tests labelled "thread"
#   build/fuzz   clang with libFuzzer: each fuzz target runs briefly, all
#                of them at once (up to ORBALUNE_JOBS at a time)
#   build/armel  32-bit ARM, soft float (tools/run-armel.sh): the tests
#                labelled unit and thread under qemu-arm
# The main build's CTest summary comes last.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tools/setup.sh
. tools/env.sh

configure() { # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

configure build/asan -DCMAKE_BUILD_TYPE=Debug -DORBALUNE_SANITIZE="address;undefined;float-cast-overflow" -DORBALUNE_BENCH=OFF
configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DORBALUNE_SANITIZE=thread -DORBALUNE_BENCH=OFF
CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBALUNE_SANITIZE="address;undefined;fuzzer-no-link" -DORBALUNE_TESTS=OFF -DORBALUNE_BENCH=OFF -DORBALUNE_FUZZ=ON
configure build/main -DCMAKE_BUILD_TYPE=RelWithDebInfo

for dir in build/fuzz build/asan build/tsan build/main; do
  echo "== building $dir"
  cmake --build "$dir" -j "$ORBALUNE_JOBS"
done
echo "== building build/armel"
tools/run-armel.sh build

# One fuzz target: its log in build/fuzz/<name>.log, and build/fuzz/<name>.failed
# when it found a fault.
fuzz_one() { # target
  local target=$1 name corpus
  name=$(basename "$target"); name=${name#fuzz_}
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  rm -f "build/fuzz/$name.failed"
  if "$target" -max_total_time="$ORBALUNE_FUZZ_SECONDS" -print_final_stats=0 "$corpus" "${seeds[@]}" \
       >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz_$name: no finding"
  else
    touch "build/fuzz/$name.failed"
  fi
}

echo "== fuzz targets (${ORBALUNE_FUZZ_SECONDS:=20} s each, up to $ORBALUNE_JOBS at once)"
fuzz_names=()
running=0
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); fuzz_names+=("${name#fuzz_}")
  if [ "$running" -ge "$ORBALUNE_JOBS" ]; then wait -n || true; running=$((running - 1)); fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait
fuzz_failed=0
for name in "${fuzz_names[@]}"; do
  if [ -f "build/fuzz/$name.failed" ]; then
    tail -n 40 "build/fuzz/$name.log"
    echo "fuzz target $name found a fault"
    fuzz_failed=1
  fi
done
[ "$fuzz_failed" -eq 0 ] || exit 1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
ctest --test-dir build/asan -L 'unit|gl' -j "$ORBALUNE_JOBS" --output-on-failure
echo "== ThreadSanitizer"
ctest --test-dir build/tsan -L thread -j "$ORBALUNE_JOBS" --output-on-failure --no-tests=ignore
echo "== armel (qemu-arm): tests labelled unit and thread"
tools/run-armel.sh test
echo "== all tests"
ctest --test-dir build/main -j "$ORBALUNE_JOBS" --output-on-failure

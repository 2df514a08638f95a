#!/usr/bin/env bash
# Builds liborbalune.so and every test program for Debian's armel (32-bit ARM
# EABI5, ARMv5TE, soft float) in build/armel and runs the tests under qemu-arm
# user-mode emulation. Tests labelled jvm and gl are built but not run: the
# JVM and Mesa's GL cannot run under user-mode emulation here.
#   tools/run-armel.sh          set-up, build and test
#   tools/run-armel.sh build    build only (tools/run-tests.sh: after set-up)
#   tools/run-armel.sh test     test an existing build only
# The determinism table of the armel programs is compared with the one the
# x86-64 build (build/main) writes while it builds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
phase=${1:-all}
case "$phase" in all|build|test) ;; *) echo "usage: $0 [build|test]" >&2; exit 2 ;; esac
[ "$phase" = all ] && tools/setup.sh
. tools/env.sh

host=build/main
reference="$root/$host/tests/determinism/determinism-table.txt"
if [ "$phase" != test ]; then
  # The reference table comes from the x86-64 build.
  [ -f "$host/build.ninja" ] || cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$host" -j "$ORBALUNE_JOBS" --target determinism_table
  cmake -S . -B build/armel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    --toolchain cmake/toolchain-armel.cmake -DORBALUNE_DETERMINISM_REFERENCE="$reference" >/dev/null
  cmake --build build/armel -j "$ORBALUNE_JOBS"
fi
if [ "$phase" != build ]; then
  ctest --test-dir build/armel -LE 'jvm|gl' -j "$ORBALUNE_JOBS" --output-on-failure
fi

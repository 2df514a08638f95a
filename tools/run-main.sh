#!/usr/bin/env bash
# Installs what is missing, builds liborbalune.so and prints the symbols it
# exports.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tools/setup.sh
. tools/env.sh
cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/main -j "$ORBALUNE_JOBS" --target orbalune
lib=build/main/src/liborbalune.so
echo "== $lib exports"
nm -D --defined-only -C "$lib" | awk '$2 ~ /^[TDBRVW]$/ { $1 = ""; print }' | sort

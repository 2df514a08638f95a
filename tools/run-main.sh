#!/usr/bin/env bash
# Installs what is missing, builds liborbalune.so and prints the symbols it
# exports; builds the sample game's shipped tree with the content packer;
# then runs the game: the desktop launcher headless (Mesa's surfaceless EGL)
# with the real library over that tree for 300 frames, writes the last
# frame as a PNG, and leaves "settings.lua" (sealed under the save key) in
# the application data folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tools/setup.sh
. tools/env.sh
build=${ORBALUNE_BUILD_DIR:-build/main}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$ORBALUNE_JOBS" --target orbalune orbalune_launcher orbalune_java orbalune_game_data
lib=$build/src/liborbalune.so
echo "== $lib exports"
nm -D --defined-only -C "$lib" | awk '$2 ~ /^[TDBRVW]$/ { $1 = ""; print }' | sort

run=$build/launcher-run
rm -rf "$run"
mkdir -p "$run/data"
echo "== launcher: the sample game, 300 frames, headless"
"$JAVA_HOME/bin/java" -Xcheck:jni -Djava.awt.headless=true -cp "$build/java/orbalune.jar" \
  orbalune.launcher.Launcher \
  --library "$lib" \
  --surface-library "$build/java/liborbalune_launcher.so" \
  --size 480x320 --frames 300 --data "$run/data" --assets "$build/game-data" \
  --out "$run/frames" --dump last
echo "== frame: $run/frames/frame-000299.png"
test -s "$run/data/settings.lua"
echo "== saved settings (sealed): $run/data/settings.lua"

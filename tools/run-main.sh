#!/usr/bin/env bash
# Installs what is missing, builds liborbalune.so and prints the symbols it
# exports; then runs the desktop launcher headless (Mesa's surfaceless EGL)
# with the test build of the library (liborbalune_testapp.so, a recording
# test application in place of the game) for 300 frames, and writes the
# last frame as a PNG.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
tools/setup.sh
. tools/env.sh
build=${ORBALUNE_BUILD_DIR:-build/main}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$ORBALUNE_JOBS" --target orbalune orbalune_testapp orbalune_launcher orbalune_java \
  orbalune_main_tests
lib=$build/src/liborbalune.so
echo "== $lib exports"
nm -D --defined-only -C "$lib" | awk '$2 ~ /^[TDBRVW]$/ { $1 = ""; print }' | sort

run=$build/launcher-run
rm -rf "$run"
mkdir -p "$run/data/audio"
sound=audio/testapp-sound.wav
sox -D -n -r 22050 -b 16 -c 1 "$run/data/$sound" synth 0.25 sine 440 sine 1250 vol 0.7
echo "== launcher: the test application, 300 frames, headless"
ORBALUNE_TESTAPP_SOUND=$sound "$JAVA_HOME/bin/java" -Xcheck:jni -Djava.awt.headless=true -cp "$build/java/orbalune.jar" \
  orbalune.launcher.Launcher \
  --library "$build/tests/main/liborbalune_testapp.so" \
  --surface-library "$build/java/liborbalune_launcher.so" \
  --size 480x320 --frames 300 --data "$run/data" --assets "$run" \
  --out "$run/frames" --dump last
echo "== frame: $run/frames/frame-000299.png"
recording=$run/data/audio-output.wav
if [ -f "$recording" ]; then
  echo "== audio: $recording"
  "$JAVA_HOME/bin/java" -cp "$build/java/orbalune.jar:$build/tests/main/orbalune-main-tests.jar" \
    orbalune.tests.AudioRunCheck "$run/data/$sound" "$recording" 0.3
else
  echo "== audio: played through the audio device (no recording to check)"
fi

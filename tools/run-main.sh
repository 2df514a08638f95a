#!/usr/bin/env bash
# Installs what is missing, builds liborbalune.so and prints the symbols it
# exports; builds the sample game's shipped tree with the content packer;
# then plays the finished sample game: the desktop launcher headless (Mesa's
# surfaceless EGL) with the real library over that tree, paced at 30 frames
# a second, for 400 frames of the scripted play in data/play/events.txt
# (three levels, a throw each); writes each level's first frame, a frame
# after its first break and the ball's landing, and its last frame as PNG
# (and the ball pulled back in frame 25) and the sound as a WAV, and leaves
# "settings.lua" and "highscores.lua"
# (the play record, both sealed under the save key) in the application data
# folder.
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
echo "== launcher: the sample game, 400 frames at 30 per second, headless"
"$JAVA_HOME/bin/java" -Xcheck:jni -Djava.awt.headless=true -Dorbalune.audio=wav -cp "$build/java/orbalune.jar" \
  orbalune.launcher.Launcher \
  --library "$lib" \
  --surface-library "$build/java/liborbalune_launcher.so" \
  --size 480x320 --frames 400 --fps 30 --events data/play/events.txt \
  --data "$run/data" --assets "$build/game-data" \
  --out "$run/frames" --dump 5,25,55,115,120,175,235,240,308,355,last
echo "== frames: $run/frames"
test -s "$run/data/settings.lua"
test -s "$run/data/highscores.lua"
test -s "$run/data/audio-output.wav"
echo "== saved settings and play record (sealed): $run/data/settings.lua $run/data/highscores.lua"
echo "== sound: $run/data/audio-output.wav"

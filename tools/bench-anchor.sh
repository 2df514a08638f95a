#!/usr/bin/env bash
# The frame-time figure of the finished game: the launcher runs the
# reference scene (a pit of N falling boxes, 480 x 320, one physics step of
# 1/30 s a frame) with the library's timing build, liborbalune_frametimes.so
# (fixed-step clock; timers around the physics steps, the world's drawing,
# the rest of the frame step and the scripts, and present: a glFinish and
# the launcher's swap), for N = 200 and 1,000, the runs interleaved; and
# the floor, the same world stepped by Box2D alone. Prints the CPU count and
# the GL renderer, then per N one line (milliseconds: medians over frames,
# then the median of the runs; awake bodies and touching contacts at the end):
#   anchor n=<N> frames=<F> runs=<R> frame=<> physics=<> script=<> draw=<> present=<> fps=<> floor_physics=<> awake=<> contacts=<>
#
# usage: tools/bench-anchor.sh [--frames F] [--runs R] [--build DIR] [--no-build]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
frames=600
runs=3
build=${ORBALUNE_BUILD_DIR:-build/main}
do_build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --frames) frames=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    *) echo "usage: $0 [--frames F] [--runs R] [--build DIR] [--no-build]" >&2; exit 2 ;;
  esac
done
. tools/env.sh
if [ "$do_build" -eq 1 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "${ORBALUNE_JOBS:-6}" \
    --target orbalune_frametimes anchor_floor orbalune_anchor_data orbalune_launcher orbalune_java >/dev/null
fi
build=$(cd "$build" && pwd)
lib=$build/bench/anchor/liborbalune_frametimes.so
floor=$build/bench/anchor/anchor_floor
work=$build/bench/anchor/runs
rm -rf "$work"
mkdir -p "$work"

# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; m = int((NR + 1) / 2); if (NR % 2) print v[m]; else print (v[m] + v[m + 1]) / 2 }'
}

counts=(200 1000)
for run in $(seq 1 "$runs"); do
  for n in "${counts[@]}"; do
    dir=$work/n$n-run$run
    mkdir -p "$dir/data"
    ORBALUNE_FRAME_TIMES=$dir/times.txt "$JAVA_HOME/bin/java" -Djava.awt.headless=true \
      -cp "$build/java/orbalune.jar" orbalune.launcher.Launcher \
      --library "$lib" --surface-library "$build/java/liborbalune_launcher.so" \
      --size 480x320 --frames "$frames" --data "$dir/data" --assets "$build/bench/anchor/anchor-$n" \
      --out "$dir/frames" >"$dir/launcher.log" 2>&1 || { cat "$dir/launcher.log" >&2; exit 1; }
    got=$(grep -vc '^renderer' "$dir/times.txt" || true)
    if [ "$got" -ne "$frames" ]; then
      cat "$dir/launcher.log" >&2
      echo "bench-anchor: n=$n run $run timed $got of $frames frames" >&2
      exit 1
    fi
    # Per run: the median of each column over the frames.
    for col in 1 2 3 4 5; do
      grep -v '^renderer' "$dir/times.txt" | awk -v c=$col '{ print $c }' | median >"$dir/median$col"
    done
    tail -n 1 "$dir/times.txt" | awk '{ print $6 > "'"$dir"'/awake"; print $7 > "'"$dir"'/contacts" }'
    "$floor" "$n" "$frames" | sed -n 's/.* physics=\([0-9.]*\) .*/\1/p' >"$dir/floor"
  done
done

echo "cpus $(nproc)"
echo "gl_renderer $(sed -n 's/^renderer //p' "$work/n200-run1/times.txt")"
for n in "${counts[@]}"; do
  of() { for run in $(seq 1 "$runs"); do cat "$work/n$n-run$run/$1"; done | median; }
  frame=$(of median1)
  fps=$(awk -v f="$frame" 'BEGIN { printf "%.1f", (f > 0 ? 1000 / f : 0) }')
  printf 'anchor n=%d frames=%d runs=%d frame=%.3f physics=%.3f script=%.3f draw=%.3f present=%.3f fps=%s floor_physics=%.3f awake=%d contacts=%d\n' \
    "$n" "$frames" "$runs" "$frame" "$(of median2)" "$(of median3)" "$(of median4)" "$(of median5)" "$fps" \
    "$(of floor)" "$(of awake)" "$(of contacts)"
done

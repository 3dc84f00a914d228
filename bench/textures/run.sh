#!/bin/sh
# Times a 4096 x 4096 JPEG through the native texture library beside djpeg of the same file.
# Usage: bench/textures/run.sh [build-dir]   (an optimised build: cmake --preset release)
set -eu
build=${1:-build/release}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

PODIUM_BENCH_JPEG="$scratch/photo.jpg" "$build/bench/textures/texture_loader_bench" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$scratch/native.json" --benchmark_out_format=json >/dev/null

# djpeg to PPM (RGB) in /dev/null: the median of 9 runs, as the native side reports medians of 5.
time_djpeg() {
    for run in 1 2 3 4 5 6 7 8 9; do
        start=$(date +%s%N)
        djpeg "$@" -outfile /dev/null "$scratch/photo.jpg"
        end=$(date +%s%N)
        echo $(( (end - start) / 1000 ))
    done | sort -n | sed -n 5p
}
full=$(time_djpeg)
half=$(time_djpeg -scale 1/2)

python3 - "$scratch/native.json" "$full" "$half" "$(stat -c %s "$scratch/photo.jpg")" <<'PY'
import json, sys
runs = {run["name"]: run["real_time"] for run in json.load(open(sys.argv[1]))["benchmarks"]
        if run.get("aggregate_name") == "median"}
def pick(prefix):
    return next(value for name, value in runs.items() if name.startswith(prefix))
full_ms, half_ms = int(sys.argv[2]) / 1000, int(sys.argv[3]) / 1000
print(f"4096x4096 JPEG, {int(sys.argv[4]) / 1e6:.1f} MB, quality 90 (medians):")
print(f"  djpeg (full size, PPM)         {full_ms:8.1f} ms")
print(f"  djpeg -scale 1/2               {half_ms:8.1f} ms")
for size in (4096, 2048, 1500, 1024):
    ours = pick(f"NativeLoad/{size}/")
    print(f"  native load, maxSize {size:4d}     {ours:8.1f} ms  ({ours / full_ms:.2f}x djpeg full)")
print(f"  decoder alone, 4096            {pick('DecodeOnly/4096/'):8.1f} ms")
print(f"  decoder alone, 1500            {pick('DecodeOnly/1500/'):8.1f} ms")
PY

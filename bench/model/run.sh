#!/bin/sh
# Times the demo model entry from its enciphered file to the first frame that shows it, beside
# `assimp info` (Debian's assimp-utils) on the same deciphered glTF, and a frame of a two-finger
# gesture on a 100k-triangle model.
# Usage: bench/model/run.sh [build-dir]   (an optimised build: cmake --preset release)
set -eu
build=${1:-build/release}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

PODIUM_BENCH_MODEL_DIR="$scratch" "$build/bench/model/model_view_bench" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$scratch/view.json" --benchmark_out_format=json >/dev/null

# assimp info reads, post-processes and prints the statistics: the median of 9 runs.
time_assimp() {
    for run in 1 2 3 4 5 6 7 8 9; do
        start=$(date +%s%N)
        assimp info "$scratch/windmill.gltf" >/dev/null
        end=$(date +%s%N)
        echo $(( (end - start) / 1000 ))
    done | sort -n | sed -n 5p
}
bare=$(time_assimp)

python3 - "$scratch/view.json" "$bare" <<'PY'
import json, sys
runs = {run["name"]: run["real_time"] for run in json.load(open(sys.argv[1]))["benchmarks"]
        if run.get("aggregate_name") == "median"}
def pick(prefix):
    return next(value for name, value in runs.items() if name.startswith(prefix))
bare_ms = int(sys.argv[2]) / 1000
load = pick("DemoEntryToFirstFrame")
frame = pick("TwoFingerFrameOnALargeModel")
print("Model view (medians):")
print(f"  assimp info on the deciphered demo glTF   {bare_ms:8.2f} ms")
print(f"  demo entry to its first frame            {load:8.2f} ms  ({load / bare_ms:.2f}x assimp info; goal 2x)")
print(f"  two-finger frame, 100k triangles         {frame:8.3f} ms  (goal 4 ms)")
PY

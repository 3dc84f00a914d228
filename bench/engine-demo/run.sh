#!/bin/sh
# Frame time of engine-demo under Xvfb with Mesa's software GL: the work of each frame (phase 0 to the
# buffer swap, without the wait for the next frame), over a few hundred frames at 960 x 540.
# Usage: bench/engine-demo/run.sh [build-dir] [frames]   (an optimised build: cmake --preset release)
set -eu
build=${1:-build/release}
frames=${2:-300}
demo="$build/tools/engine-demo/engine-demo"
if [ ! -x "$demo" ]; then
    echo "no $demo: build the engine-demo target first" >&2
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "engine-demo, $frames frames, 960x540, Mesa llvmpipe under Xvfb"
for threads in default 1; do
    if [ "$threads" = default ]; then
        extra=""
    else
        extra="LP_NUM_THREADS=$threads"
    fi
    result=$(env $extra LIBGL_ALWAYS_SOFTWARE=1 PODIUM_DATA_DIR="$scratch/data" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$demo" --frames "$frames" --frame-stats 2>/dev/null)
    echo "  llvmpipe threads $threads: $result"
done

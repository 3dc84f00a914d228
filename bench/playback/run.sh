#!/bin/sh
# The content player's time to show a cached picture and a cached video, and the main thread's frames
# while a 4096 x 4096 JPEG loads natively. Usage: bench/playback/run.sh [build-dir] (an optimised build:
# cmake --preset release && cmake --build --preset release --target player_bench)
set -eu
build=${1:-build/release}
SDL_AUDIODRIVER=dummy "$build/bench/playback/player_bench" --benchmark_counters_tabular=true 2>/dev/null

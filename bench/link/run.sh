#!/usr/bin/env bash
# Runs the link benchmark and prints the link's throughput and round trip against the raw-socket program,
# then what hostile peers cost the presenter (link_flood: peak memory, longest main-thread frame).
# Usage: bench/link/run.sh [build directory, default build/release]
set -euo pipefail
build=${1:-build/release}
binary="$build/bench/link/link_bench"
if [[ ! -x "$binary" ]]; then
    echo "no $binary: configure with the release preset and build the link_bench target first" >&2
    exit 1
fi
json=$(mktemp)
trap 'rm -f "$json"' EXIT
PODIUM_LINK_ADDRESSES=127.0.0.1 "$binary" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
link, raw = runs["BM_LinkThroughput"], runs["BM_RawThroughput"]
print(f"throughput, 300-byte messages: link {link['items_per_second']:,.0f}/s, raw {raw['items_per_second']:,.0f}/s, "
      f"ratio {link['items_per_second'] / raw['items_per_second']:.2f} (goal >= 0.5)")
link, raw = runs["BM_LinkRoundTrip"], runs["BM_RawRoundTrip"]
print(f"round trip p50: link {link['p50_us']:.1f} us, raw {raw['p50_us']:.1f} us, ratio {link['p50_us'] / raw['p50_us']:.2f}")
print(f"round trip p99: link {link['p99_us']:.1f} us, raw {raw['p99_us']:.1f} us, ratio {link['p99_us'] / raw['p99_us']:.2f} (goal <= 2)")
PY
flood="$build/bench/link/link_flood"
if [[ -x "$flood" ]]; then
    PODIUM_LINK_ADDRESSES=127.0.0.1 "$flood" 2>/dev/null
fi

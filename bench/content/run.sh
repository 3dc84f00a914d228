#!/bin/sh
# Times the content model's hot paths side by side and prints the ratios.
# Usage: bench/content/run.sh [build-dir]   (an optimised build: cmake --preset release)
set -eu
build=${1:-build/release}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

PODIUM_BENCH_CTR_FILE="$scratch/buffer.bin" "$build/bench/content/content_crypto_bench" \
    --benchmark_format=json --benchmark_out="$scratch/crypto.json" --benchmark_out_format=json >/dev/null
read -r key iv < "$scratch/buffer.bin.keys"
start=$(date +%s.%N)
openssl enc -d -aes-256-ctr -K "$key" -iv "$iv" -in "$scratch/buffer.bin" -out /dev/null
end=$(date +%s.%N)

"$build/bench/content/content_catalogue_bench" --benchmark_format=json --benchmark_out="$scratch/catalogue.json" \
    --benchmark_out_format=json >/dev/null

python3 - "$scratch/crypto.json" "$scratch/catalogue.json" "$start" "$end" <<'PY'
import json, sys
def times(path):
    runs = json.load(open(path))["benchmarks"]
    return {run["name"]: run["real_time"] for run in runs}  # milliseconds
crypto = times(sys.argv[1])
catalogue = times(sys.argv[2])
mib = 256
openssl_ms = (float(sys.argv[4]) - float(sys.argv[3])) * 1000
bare, ours = crypto["BareEvpAesCtr/min_time:2.000"], crypto["CryptorDecryptAesCtr/min_time:2.000"]
print(f"AES-256-CTR, {mib} MiB in memory:")
print(f"  bare EVP pass        {bare:8.1f} ms  {mib / 1024 / (bare / 1000):6.2f} GiB/s")
print(f"  Cryptor              {ours:8.1f} ms  {mib / 1024 / (ours / 1000):6.2f} GiB/s  ({bare / ours:.2f} of bare EVP)")
print(f"  openssl enc (file)   {openssl_ms:8.1f} ms  {mib / 1024 / (openssl_ms / 1000):6.2f} GiB/s  (reference, incl. file I/O)")
simd = catalogue["SimdjsonOnDemandPass/min_time:1.000"]
model = catalogue["CatalogueReaderIntoModel/min_time:1.000"]
nl = catalogue["NlohmannParse/min_time:1.000"]
write = catalogue["CatalogueWriteBack/min_time:1.000"]
withFree = catalogue["CatalogueReaderIntoModelWithFree/min_time:1.000"]
print("10,000-item content.json:")
print(f"  simdjson on-demand pass  {simd:8.2f} ms")
print(f"  read into the model      {model:8.2f} ms  ({model / simd:.2f}x the simdjson pass)")
print(f"  read, old list freed    {withFree:8.2f} ms  ({withFree / simd:.2f}x the simdjson pass)")
print(f"  bare nlohmann parse      {nl:8.2f} ms  ({nl / simd:.2f}x the simdjson pass, {nl / model:.2f}x the model read)")
print(f"  written back as text     {write:8.2f} ms  (the store's content.json after a load)")
PY

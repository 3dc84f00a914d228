#!/usr/bin/env bash
# Downloads a file from nginx on 127.0.0.1 through ContentServer::DownloadFile and with `curl -o`, side
# by side, and reports the throughput ratio and the peak memory of both; then checks that a resume after
# a cut fetches nothing before the cut.
#
#   bench/transfer/run.sh <build dir> [size in MiB, default 256]
set -euo pipefail
build=${1:?usage: run.sh <build dir> [size MiB]}
size_mib=${2:-256}
bench="$build/bench/transfer/transfer_download_bench"
[[ -x $bench ]] || { echo "build the target transfer_download_bench first ($bench)"; exit 1; }
work=$(mktemp -d /tmp/podium-transfer-bench.XXXXXX)
chmod 755 "$work" # nginx workers read the files as an unprivileged user
nginx_pid=""
cleanup() {
    if [[ -n $nginx_pid ]] && kill -0 "$nginx_pid" 2>/dev/null; then
        kill "$nginx_pid"
        wait "$nginx_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www/content/bench" "$work/nginx/logs" "$work/nginx/tmp"
head -c $((size_mib * 1048576)) /dev/urandom > "$work/www/content/bench/file.bin"
size=$(stat -c %s "$work/www/content/bench/file.bin")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 1;
error_log $work/nginx/logs/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 64; }
http {
    access_log $work/nginx/logs/access.log;
    client_body_temp_path $work/nginx/tmp;
    proxy_temp_path $work/nginx/tmp;
    fastcgi_temp_path $work/nginx/tmp;
    uwsgi_temp_path $work/nginx/tmp;
    scgi_temp_path $work/nginx/tmp;
    sendfile on;
    server {
        listen 127.0.0.1:$port;
        root $work/www;
    }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 1 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/content/bench/file.bin" -r 0-0 && break
    sleep 0.05
done
url="http://127.0.0.1:$port/content/bench/file.bin"

best_curl=""
curl_rss=""
best_app=""
app_rss=""
for run in 1 2 3 4 5; do
    rm -f "$work/curl.bin"
    /usr/bin/time -f "%e %M" -o "$work/curl.time" curl -s -o "$work/curl.bin" "$url"
    read -r seconds rss < "$work/curl.time"
    [[ -z $best_curl ]] || (( $(echo "$seconds < $best_curl" | bc -l) )) && { best_curl=$seconds; curl_rss=$rss; }
    line=$("$bench" "http://127.0.0.1:$port" bench/file.bin "$size" "$work/app")
    app_seconds=$(sed -E 's/.*seconds=([0-9.]+).*/\1/' <<<"$line")
    [[ $line == ok=1* ]] || { echo "download failed: $line"; exit 1; }
    [[ -z $best_app ]] || (( $(echo "$app_seconds < $best_app" | bc -l) )) && { best_app=$app_seconds; app_rss=$(sed -E 's/.*peak_rss_kib=([0-9]+).*/\1/' <<<"$line"); }
    echo "run $run: curl ${seconds}s (peak ${rss} KiB), ContentServer ${app_seconds}s ($line)"
done
cmp -s "$work/curl.bin" "$work/www/content/bench/file.bin" || { echo "curl copy differs"; exit 1; }
cmp -s "$work/app/data/content/bench/file.bin" "$work/www/content/bench/file.bin" || { echo "ContentServer copy differs"; exit 1; }

mib=$(echo "$size / 1048576" | bc -l)
printf "file: %d MiB over loopback from nginx\n" "$size_mib"
printf "curl -o:                    %6.3f s  %7.1f MiB/s  peak %6d KiB\n" "$best_curl" "$(echo "$mib / $best_curl" | bc -l)" "$curl_rss"
printf "ContentServer::DownloadFile %6.3f s  %7.1f MiB/s  peak %6d KiB\n" "$best_app" "$(echo "$mib / $best_app" | bc -l)" "$app_rss"
printf "throughput ratio (ContentServer / curl): %.2f\n" "$(echo "$best_curl / $best_app" | bc -l)"

# Resume: cut at about 40 %, then resume; nginx's log tells how many bytes the second request carried.
: > "$work/nginx/logs/access.log"
line=$("$bench" "http://127.0.0.1:$port" bench/file.bin "$size" "$work/app" --cut-at $((size * 2 / 5)))
before=$(sed -E 's/.*present_before=([0-9]+).*/\1/' <<<"$line")
sleep 0.2
sent_last=$(awk '{print $10}' "$work/nginx/logs/access.log" | tail -1)
printf "resume: %d bytes kept after the cut, the resumed request carried %d bytes (%s)\n" "$before" "$sent_last" \
    "$([[ $((before + sent_last)) -eq $size ]] && echo "nothing before the cut fetched again" || echo "MISMATCH")"

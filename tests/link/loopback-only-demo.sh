#!/usr/bin/env bash
# The demo's main job in a network namespace of its own that has nothing but the loopback interface: it
# passes there only when every program keeps to 127.0.0.0/8 and the viewer finds the presenter through
# its loopback announcement. Skips (exit 77) where namespaces cannot be made.
# Usage: loopback-only-demo.sh SOURCE_DIR BUILD_DIR OUT_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
out_dir=$3
if ! unshare --net true 2>/dev/null; then
    echo "SKIPPED: this user may not make a network namespace (unshare --net needs root or CAP_SYS_ADMIN)"
    exit 77
fi
rm -rf "$out_dir"
mkdir -p "$out_dir"
unshare --net bash -c '
set -euo pipefail
ip link set lo up
interfaces=$(ip -o link show | awk -F": " "{print \$2}")
if [[ "$interfaces" != "lo" ]]; then
    echo "the namespace has interfaces besides loopback: $interfaces" >&2
    exit 1
fi
exec "$1/scripts/demo-main-job" "$2" "$3"
' loopback-only-demo "$source_dir" "$build_dir" "$out_dir"

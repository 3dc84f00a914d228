#!/usr/bin/env bash
# The app and the headless engine core may include no SDL, GL, FFmpeg or assimp header, and the engine
# includes nothing of the app. Back ends (engine/backend) are the only place those libraries appear.
set -euo pipefail
root=${1:?usage: check-includes.sh <source root>}
cd "$root"
status=0
forbidden='#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL\.h|GL/|GLES|glad/|libav[a-z]*/|libsw[a-z]*/|assimp/)'
while IFS= read -r hit; do
    echo "forbidden platform include: $hit"
    status=1
done < <(grep -rEn "$forbidden" app engine --include='*.h' --include='*.cpp' 2>/dev/null | grep -v '^engine/backend/' || true)
app_dirs='(foundation|content|link|toolkit|playback|screens|scene)/'
while IFS= read -r hit; do
    echo "engine includes app code: $hit"
    status=1
done < <(grep -rEn "#[[:space:]]*include[[:space:]]*\"$app_dirs" engine native-texture-loader --include='*.h' --include='*.cpp' --include='*.c' 2>/dev/null || true)
if [[ $status -eq 0 ]]; then
    echo "layering: no forbidden includes"
fi
exit $status

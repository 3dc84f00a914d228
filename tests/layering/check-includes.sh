#!/usr/bin/env bash
# The app and the headless engine core may include no SDL, GL, FFmpeg or assimp header, the engine
# includes nothing of the app, and the parts of app/content depend on each other in one direction.
# Back ends (engine/backend) are the only place those libraries appear.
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
# The parts of app/content include only the parts below them: each part's list names what it may use.
declare -A content_uses=(
    [model]='model'
    [cache]='cache|model'
    [crypto]='crypto|cache|model'
    [transfer]='transfer'
    [server]='server|transfer|cache|model'
    [accounts]='accounts|server|transfer|cache|model'
    [stores]='stores|accounts|server|transfer|crypto|cache|model'
)
for part in "${!content_uses[@]}"; do
    [[ -d app/content/$part ]] || { echo "missing content part: app/content/$part"; status=1; continue; }
    while IFS= read -r hit; do
        echo "content/$part reaches above itself: $hit"
        status=1
    done < <(grep -rEn '#[[:space:]]*include[[:space:]]*"content/[a-z]+/' "app/content/$part" \
        | grep -Ev "\"content/(${content_uses[$part]})/" || true)
done
while IFS= read -r hit; do
    echo "content header outside the parts: $hit"
    status=1
done < <(find app/content -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null)
if [[ $status -eq 0 ]]; then
    echo "layering: no forbidden includes"
fi
exit $status

#!/bin/sh
# Makes the game's font: the CJK-capable system font cut down to the characters the game shows.
#   tools/font/make_font.sh [--scan | DOCUMENT...]
# With documents, tools/font/glyphs.txt is first rebuilt from their double-quoted texts; with
# --scan, from every tracked source file of the game's layers and every scene and template (run
# this after new texts land); without either, the committed list is used. Writes
# assets/Fonts/brindle-ui.ttf.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
# Debian's own python3 has fontTools; another python3 first on PATH may not.
python=/usr/bin/python3

if [ ! -f "$source_font" ]; then
  echo "make_font.sh: $source_font is missing (package fonts-wqy-microhei)" >&2
  exit 1
fi
if [ "${1:-}" = "--scan" ]; then
  cd "$root"
  # Texts the game shows live in its code (captions, logs) and its documents (layouts, scenes).
  git ls-files -z -- 'engine/*' 'tween/*' 'appfw/*' 'framework/*' 'platform/*' 'shell/*' 'game/*' 'ui/*' \
    'diagnostics/*' 'app/*' 'assets/Project/*.prefab' 'assets/Project/*.scene' |
    grep -zE '\.(cpp|h|prefab|scene)$' | xargs -0 "$python" "$here/extract_glyphs.py" "$here/glyphs.txt"
elif [ "$#" -gt 0 ]; then
  "$python" "$here/extract_glyphs.py" "$here/glyphs.txt" "$@"
fi
mkdir -p "$root/assets/Fonts"
"$python" -m fontTools.subset "$source_font" --font-number=0 --text-file="$here/glyphs.txt" \
  --output-file="$root/assets/Fonts/brindle-ui.ttf" --layout-features='' --no-hinting \
  --name-IDs='*' --notdef-outline
ls -l "$root/assets/Fonts/brindle-ui.ttf"

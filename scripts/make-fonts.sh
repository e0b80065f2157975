#!/usr/bin/env bash
# Remakes the ten embedded faces under resources/fonts/ from their packages. The build does not
# run this: it embeds the committed TTF files.
#
# Needs: npm (reaching the npm registry) for @fontsource/sora and @fontsource-variable/archivo;
# Debian fonts-jetbrains-mono, python3-fonttools and python3-brotli (woff2), run with Debian's
# own /usr/bin/python3.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/resources/fonts"
PY=/usr/bin/python3
SORA_PKG="@fontsource/sora@5.3.0"
ARCHIVO_PKG="@fontsource-variable/archivo@5.3.0"
MONO_DIR=/usr/share/fonts/truetype/jetbrains-mono

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$OUT"

unpack() {  # unpack <package> <folder>
    (cd "$work" && npm pack --silent "$1" >/dev/null)
    mkdir -p "$work/$2"
    tar xzf "$work"/*"$2"*.tgz -C "$work/$2"
}
unpack "$SORA_PKG" sora
unpack "$ARCHIVO_PKG" archivo

# Time stamps are kept so that a rerun gives the same bytes.
# Sora: the static latin cuts, unwrapped from woff.
# Archivo: static instances of the variable latin files; the expanded face is the widest cut.
"$PY" - "$work" "$OUT" <<'PYEOF'
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

work, out = sys.argv[1], sys.argv[2]

for weight, name in [(300, "Light"), (400, "Regular"), (500, "Medium"), (600, "SemiBold")]:
    font = TTFont(f"{work}/sora/package/files/sora-latin-{weight}-normal.woff", recalcTimestamp=False)
    font.flavor = None
    font.save(f"{out}/Sora-{name}.ttf")

archivo = f"{work}/archivo/package/files/archivo-latin-standard-%s.woff2"
for style, axes, name in [("normal", {"wght": 400, "wdth": 100}, "Archivo-Regular"),
                          ("normal", {"wght": 500, "wdth": 100}, "Archivo-Medium"),
                          ("italic", {"wght": 400, "wdth": 100}, "Archivo-Italic"),
                          ("normal", {"wght": 600, "wdth": 125}, "ArchivoExpanded-SemiBold")]:
    font = instancer.instantiateVariableFont(TTFont(archivo % style, recalcTimestamp=False), axes)
    font.recalcTimestamp = False
    font.flavor = None
    font.save(f"{out}/{name}.ttf")
PYEOF

cp "$MONO_DIR/JetBrainsMono-Regular.ttf" "$MONO_DIR/JetBrainsMono-Medium.ttf" "$OUT/"

# Licences: the packages' own OFL texts; JetBrains Mono's name table states OFL 1.1, so its
# notice is that text under the face's own copyright line.
cp "$work/sora/package/LICENSE" "$OUT/OFL-Sora.txt"
cp "$work/archivo/package/LICENSE" "$OUT/OFL-Archivo.txt"
{
    "$PY" -c "from fontTools.ttLib import TTFont; print(TTFont('$MONO_DIR/JetBrainsMono-Regular.ttf')['name'].getDebugName(0))"
    sed -n '/^This Font Software is licensed/,$p' "$work/sora/package/LICENSE"
} > "$OUT/OFL-JetBrainsMono.txt"

ls -l "$OUT"

#!/usr/bin/env bash
# Remakes the ten embedded faces under resources/fonts/ from their packages, with every script
# their packages carry (Sora: Latin and Latin Extended; Archivo: also Vietnamese; Debian's
# JetBrains Mono as it is: Latin, Latin Extended, Cyrillic, Greek). The build does not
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

# Each face is every subset its package carries for that cut, merged into one file with the
# basic Latin subset first (its glyphs keep their names and code points), then cut down to what
# the code points reach. Time stamps are kept so that a rerun gives the same bytes.
# Sora: the static cuts, unwrapped from woff. Archivo: static instances of the variable files;
# the expanded face is the widest cut.
"$PY" - "$work" "$OUT" <<'PYEOF'
import sys
from fontTools import merge, subset
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

work, out = sys.argv[1], sys.argv[2]

def merged(parts):
    """Saves the static subsets of one cut (TTFonts, basic Latin first) as one face."""
    files = []
    for i, part in enumerate(parts):
        part.flavor = None
        files.append(f"{work}/part-{i}.ttf")
        part.save(files[-1])
    font = merge.Merger().merge(files)
    for field in ("created", "modified"):
        setattr(font["head"], field, getattr(parts[0]["head"], field))
    options = subset.Options()
    options.glyph_names = options.notdef_outline = options.legacy_kern = True
    options.name_IDs = options.name_languages = options.layout_features = ["*"]
    options.recalc_timestamp = options.prune_unicode_ranges = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=font.getBestCmap().keys())
    subsetter.subset(font)
    font.recalcTimestamp = False
    return font

def name_static(font, family, style, weight, italic):
    """Names an instance as the static face it now is (the variable file names its default)."""
    names = font["name"]
    for name_id in (1, 2, 3, 4, 6, 16, 17, 25):
        names.removeNames(nameID=name_id)
    full = f"{family} {style}"
    for name_id, text in ((1, family), (2, style), (3, f"{full};static"), (4, full),
                          (6, full.replace(" ", "-"))):
        names.setName(text, name_id, 3, 1, 0x409)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (0b1 if italic else 0b1000000)
    font["head"].macStyle = 0b10 if italic else 0


sora = f"{work}/sora/package/files/sora-%s-%d-normal.woff"
for weight, name in [(300, "Light"), (400, "Regular"), (500, "Medium"), (600, "SemiBold")]:
    parts = [TTFont(sora % (s, weight), recalcTimestamp=False) for s in ("latin", "latin-ext")]
    merged(parts).save(f"{out}/Sora-{name}.ttf")

archivo = f"{work}/archivo/package/files/archivo-%s-standard-%s.woff2"
for file_style, axes, family, style, name in [
        ("normal", {"wght": 400, "wdth": 100}, "Archivo", "Regular", "Archivo-Regular"),
        ("normal", {"wght": 500, "wdth": 100}, "Archivo", "Medium", "Archivo-Medium"),
        ("italic", {"wght": 400, "wdth": 100}, "Archivo", "Italic", "Archivo-Italic"),
        ("normal", {"wght": 600, "wdth": 125}, "Archivo Expanded", "SemiBold", "ArchivoExpanded-SemiBold")]:
    parts = [instancer.instantiateVariableFont(TTFont(archivo % (s, file_style), recalcTimestamp=False), axes)
             for s in ("latin", "latin-ext", "vietnamese")]
    font = merged(parts)
    name_static(font, family, style, axes["wght"], file_style == "italic")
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

#!/usr/bin/env bash
# Builds the plug-in in Release, installs it as ~/.vst3/Orvane Halcyra.vst3, and renders a short
# phrase through the installed bundle with the project's own host. Prints where the WAV files are.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/setup.sh"
configure "$BUILD"
cmake --build "$BUILD" -j "$JOBS" --target OrvaneHalcyra_VST3 halcyra-host

installed="$HOME/.vst3/Orvane Halcyra.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -r "$BUNDLE" "$installed"
echo "Installed: $installed"

out="${HALCYRA_OUT_DIR:-$ROOT/out}"
mkdir -p "$out"

phrase="48@0:2.5:100,55@0.5:2:90,60@1:2:96,64@1.5:1.5:84,67@2:1.5:110"
for mode in Tape Constellation Memory; do
    wav="$out/phrase-$(echo "$mode" | tr 'A-Z' 'a-z').wav"
    "$HOST" render --plugin "$installed" --set "mode=$mode" --phrase "$phrase" --seconds 6 --out "$wav"
done

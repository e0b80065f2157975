#!/usr/bin/env bash
# Builds the plug-in in Release, installs it as ~/.vst3/Orvane Halcyra.vst3, and renders a short
# phrase in each mode through the installed bundle with the project's own host, each from a
# factory program that shows what its mode does, until the sound has died away. Prints where the
# WAV files, the editor's picture and the host tool are. HALCYRA_SOURCE (builtin:N or an audio
# file) plays the phrases from that source.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/setup.sh"
configure "$RELEASE_BUILD" -DHALCYRA_BUILD_TESTS=OFF -DHALCYRA_BUILD_BENCH=OFF
cmake --build "$RELEASE_BUILD" -j "$JOBS" --target OrvaneHalcyra_VST3 halcyra-host

installed="$HOME/.vst3/Orvane Halcyra.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -r "$BUNDLE" "$installed"
echo "Installed: $installed"

out="${HALCYRA_OUT_DIR:-$ROOT/out}"
mkdir -p "$out"

source_option=()
if [ -n "${HALCYRA_SOURCE:-}" ]; then source_option=(--source "$HALCYRA_SOURCE"); fi

phrase="48@0:2.5:100,55@0.5:2:90,60@1:2:96,64@1.5:1.5:84,67@2:1.5:110"
# mode:program, the programs being Airport Loops, Constellation and Disintegration
for entry in tape:1 constellation:4 memory:7; do
    "$HOST" render --plugin "$installed" --program "${entry#*:}" "${source_option[@]}" --phrase "$phrase" \
        --out "$out/phrase-${entry%%:*}.wav"
done

# The editor as a host shows it, with a chord playing through the Constellation program; on a
# virtual display of its own when there is no X display.
start_virtual_display
"$HOST" editor --plugin "$installed" --program 4 "${source_option[@]}" --audio \
    --step wait=1500 --step "shot=$out/editor.png" >/dev/null
if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid"; fi
echo "Editor: $out/editor.png"
echo "Host tool: $HOST"

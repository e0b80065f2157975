#!/usr/bin/env bash
# Remakes the sample fuzzer's seeds of valid files in fuzz/seeds/samples/: WAV, AIFF, FLAC and
# Ogg Vorbis through JUCE's writers (fuzz/write_sample_seeds.cpp), MP3 through lame from WAVs of
# the same writer. Inputs the fuzzer once failed on (fuzz/seeds/samples/found-*) are kept.
# Usage: scripts/make-sample-seeds.sh [build folder with HALCYRA_FUZZ=ON, default build-address]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tree="${1:-$BUILD-address}"
seeds="$ROOT/fuzz/seeds/samples"
if [ ! -f "$tree/CMakeCache.txt" ]; then
    configure "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DHALCYRA_FUZZ=ON -DHALCYRA_ASSERTIONS=ON -DHALCYRA_BUILD_BENCH=OFF
fi
cmake --build "$tree" -j "$JOBS" --target write_sample_seeds

mkdir -p "$seeds"
find "$seeds" -maxdepth 1 -type f ! -name 'found-*' -delete
ASAN_OPTIONS="detect_leaks=0" "$tree/fuzz/write_sample_seeds" "$seeds"

# MP3: a short tone in each of MPEG-1, -2 and -2.5 (44.1, 22.05 and 8 kHz), mono and joint stereo.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$seeds/wav-1ch-16b-8000.wav" "$seeds/wav-2ch-16b-96000.wav" "$work/"
lame --quiet -b 8 -m m --resample 8 "$work/wav-1ch-16b-8000.wav" "$seeds/mp3-1ch-8000.mp3"
lame --quiet -b 32 -m m --resample 22.05 "$work/wav-1ch-16b-8000.wav" "$seeds/mp3-1ch-22050.mp3"
lame --quiet -b 32 -m j --resample 44.1 --tt seed --ta halcyra "$work/wav-2ch-16b-96000.wav" "$seeds/mp3-2ch-44100.mp3"
ls -l "$seeds"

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
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ASAN_OPTIONS="detect_leaks=0" "$tree/fuzz/write_sample_seeds" "$seeds" "$work"

# MP3: MPEG-1 at 32, 44.1 and 48 kHz, MPEG-2 at 22.05 and MPEG-2.5 at 8 kHz; mono, joint and
# plain stereo, one with ID3 tags.
lame --quiet -m m -b 32 --resample 22.05 "$work/stereo.wav" "$seeds/mp3-1ch-22050.mp3"
lame --quiet -m m -b 8 --resample 8 "$work/stereo.wav" "$seeds/mp3-1ch-8000.mp3"
lame --quiet -m m -b 64 "$work/stereo.wav" "$seeds/mp3-1ch-44100.mp3"
lame --quiet -m j -b 64 --resample 32 "$work/stereo.wav" "$seeds/mp3-2ch-32000.mp3"
lame --quiet -m s -b 128 --resample 48 "$work/stereo.wav" "$seeds/mp3-2ch-48000.mp3"
lame --quiet -b 96 --tt seed --ta halcyra "$work/stereo.wav" "$seeds/mp3-2ch-44100-id3.mp3"
ls -l "$seeds"

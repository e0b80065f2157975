#!/usr/bin/env bash
# The window's share of one core with the editor open and eight notes held: the host tool opens
# the built VST3's editor on an X display (a virtual one of its own when there is none), lets it
# settle for a second, then measures its message thread (painting, timers, snapshot handling),
# the audio thread and the X server over SECONDS (default 10). The target is at most 10 % for the
# window. Arguments after SECONDS go to the host tool, e.g. --program 4 or --set mode=memory.
#
#   taskset -c 4 bash bench/editor-cpu.sh [SECONDS] [host options...]
#
# Runs the host of the Release tree (HALCYRA_RELEASE_BUILD_DIR, default build-release/), built with
# its default bundle: cmake --build build-release --target OrvaneHalcyra_VST3 halcyra-host
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

seconds=10
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then seconds="$1"; shift; fi
if [ ! -x "$HOST" ]; then
    echo "no host tool at $HOST: build the OrvaneHalcyra_VST3 and halcyra-host targets there first" >&2
    exit 1
fi

start_virtual_display
home="$(mktemp -d)"  # the plug-in's preset folder lives under HOME: keep the user's out of it
trap 'rm -rf "$home"; if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi' EXIT
line=$(HOME="$home" "$HOST" editor --audio "$@" --step wait=1000 --step "cpu=$((seconds * 1000))" | grep '^cpu ')

echo "$line"
echo "cores $(getconf _NPROCESSORS_ONLN), affinity $(taskset -pc $$ | sed 's/.*: //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
window=$(sed -n 's/.* window=\([0-9.]*\).*/\1/p' <<<"$line")
awk -v w="$window" 'BEGIN { printf "window %s %% of one core: %s (target at most 10 %%)\n", w, (w <= 10 ? "within" : "OVER") }'

#!/usr/bin/env bash
# The window's share of one core with the editor open and eight notes held, in each of the three
# demo programs (1 "Airport Loops", Tape; 4 "Constellation"; 7 "Disintegration", Memory): the host
# tool opens the built VST3's editor on an X display (a virtual one of its own when there is
# none), lets it settle for a second, then measures over SECONDS (default 10) its message thread
# (painting, timers, snapshot handling) and JUCE's timer threads (the host's and the plug-in's,
# which wake it), the audio thread and the X server. The window is the first two together; the
# target is at most 6 % of one core in each program. Each program runs RUNS times (default 3,
# HALCYRA_CPU_RUNS) and the median is printed; HALCYRA_CPU_PROGRAMS picks some of the three
# (default "1 4 7").
#
#   taskset -c 4 bash bench/editor-cpu.sh [SECONDS] [host options...]
#
# With HALCYRA_CPU_BEFORE naming another bundle (an older build of the plug-in), each run of this
# build pairs with a run of that one in the same host, the order alternating, and the ratio of
# the medians is printed: before-and-after figures from one run on the same load.
#
# Runs the host of the Release tree (HALCYRA_RELEASE_BUILD_DIR, default build-release/), built with
# its default bundle: cmake --build build-release --target OrvaneHalcyra_VST3 halcyra-host
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

seconds=10
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then seconds="$1"; shift; fi
runs="${HALCYRA_CPU_RUNS:-3}"
before="${HALCYRA_CPU_BEFORE:-}"
if [ ! -x "$HOST" ]; then
    echo "no host tool at $HOST: build the OrvaneHalcyra_VST3 and halcyra-host targets there first" >&2
    exit 1
fi

start_virtual_display
home="$(mktemp -d)"  # the plug-in's preset folder lives under HOME: keep the user's out of it
trap 'rm -rf "$home"; if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi' EXIT

# One measurement: prints the host's cpu line.
measure() {
    local bundle="$1" program="$2"; shift 2
    HOME="$home" "$HOST" editor --plugin "$bundle" --program "$program" --audio "$@" \
        --step wait=1000 --step "cpu=$((seconds * 1000))" | grep '^cpu '
}

field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "cores $(getconf _NPROCESSORS_ONLN), affinity $(taskset -pc $$ | sed 's/.*: //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
for entry in 1:Tape 4:Constellation 7:Memory; do
    program="${entry%%:*}"
    [[ " ${HALCYRA_CPU_PROGRAMS:-1 4 7} " == *" $program "* ]] || continue
    after_lines="" before_lines=""
    for run in $(seq "$runs"); do
        # The first of two runs in a row tends to measure higher: the order alternates.
        for which in $( [ -n "$before" ] && [ $((run % 2)) -eq 0 ] && echo "before after" || echo "after${before:+ before}"); do
            if [ "$which" = after ]; then
                line=$(measure "$BUNDLE" "$program" "$@"); echo "program $program: $line"
                after_lines+="$line"$'\n'
            else
                line=$(measure "$before" "$program" "$@"); echo "program $program before: $line"
                before_lines+="$line"$'\n'
            fi
        done
    done
    summary() {
        local lines="$1"
        printf 'window %s %% (message %s, timers %s), audio %s %%' \
            "$(field window <<<"$lines" | median)" "$(field message <<<"$lines" | median)" \
            "$(field timers <<<"$lines" | median)" "$(field audio <<<"$lines" | median)"
    }
    window=$(field window <<<"$after_lines" | median)
    verdict=$(awk -v w="$window" 'BEGIN { print (w <= 6 ? "within" : "OVER") }')
    echo "program $program (${entry#*:}), median of $runs: $(summary "$after_lines"), target at most 6 %: $verdict"
    if [ -n "$before" ]; then
        was=$(field window <<<"$before_lines" | median)
        echo "program $program (${entry#*:}) before, median of $runs: $(summary "$before_lines"); window after/before $(awk -v a="$window" -v b="$was" 'BEGIN { printf "%.2f", a / b }')"
    fi
done

#!/usr/bin/env bash
# Pastes the README's examples as a new user would, from the project root, one line after another
# as a shell reads them, and stops at the first that fails. By default the host tool's (after the
# run command) and the benchmarks' (their build line, then each benchmark); name other sections
# by their headings to run theirs. The host tool's editor example needs an X display: without
# DISPLAY this starts Xvfb of its own. The benchmarks run with a short minimum time, so their
# figures here are not the ones to quote.
#
#   bash scripts/run.sh && bash scripts/check-readme.sh ["The host tool" "Benchmarks" ...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

sections=("$@")
if [ ${#sections[@]} -eq 0 ]; then sections=("The host tool" "Benchmarks"); fi

# The build line's jobs, as the other scripts take them (HALCYRA_JOBS).
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$JOBS}"
script="$(mktemp)"
start_virtual_display 2400x2400x24
trap 'rm -f "$script"; if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid"; fi' EXIT

for section in "${sections[@]}"; do
    # The section's indented lines (its example blocks), up to the next heading.
    examples=$(awk -v heading="## $section" '/^## / { inside = ($0 == heading); next }
                                             inside && /^    / { print substr($0, 5) }' README.md)
    if [ -z "$examples" ]; then
        echo "README.md has no examples under \"## $section\"" >&2
        exit 1
    fi
    echo "== $section"
    printf '%s\n' "$examples" >"$script"
    BENCHMARK_MIN_TIME=0.01 bash -euv -o pipefail "$script" </dev/null
done
echo "README examples: all ran"

#!/usr/bin/env bash
# Hosts the built bundle under AddressSanitizer without an editor, as build machines run a
# conformance host: a burst of program changes and state loads from a host thread, the instance
# released at once, the message loop pumped; RUNS times (default 20), each in a fresh process.
# Builds the test command's main tree (for the bundle) and the AddressSanitizer tree's host test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

runs="${1:-20}"
configure "$BUILD" -DHALCYRA_BUILD_TESTS=ON -DHALCYRA_BUILD_BENCH=ON -DHALCYRA_ASSERTIONS=ON -DHALCYRA_WERROR=ON
cmake --build "$BUILD" -j "$JOBS" --target OrvaneHalcyra_VST3
asan="$BUILD-address"
configure_address_tree "$asan"
cmake --build "$asan" -j "$JOBS" --target halcyra_headless_tests

# JUCE joins display :0 when DISPLAY is unset; a server of our own keeps it from failing.
start_virtual_display
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT
run_headless_bursts "$asan" "$runs"

#!/usr/bin/env bash
# Builds everything and runs the whole suite: unit tests and the tests through the built VST3,
# then the stress tests under ThreadSanitizer, the stress and after-destruction tests under
# AddressSanitizer, then each fuzzer for a bounded time. Every tree is built with assertions on
# (jassert, assert and JUCE's debug checks; a failed jassert in project code fails its test) and
# fails on any warning in project code, under gcc and clang alike. Each sanitizer tree builds
# only what it runs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/setup.sh"

configure "$BUILD" -DHALCYRA_BUILD_TESTS=ON -DHALCYRA_BUILD_BENCH=ON -DHALCYRA_ASSERTIONS=ON -DHALCYRA_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"
# JUCE falls back to display ":0" when DISPLAY is unset, so every test that makes a window-less
# GUI would join whichever test's own short-lived Xvfb took :0, and lose it when that test ends.
# A server of our own holds :0 for the whole run; the editor tests still start their own.
# :0 is taken only while a server listens on its socket: one a killed server left behind is no
# server (Xvfb replaces it).
display0_listening() { grep -q ' /tmp/\.X11-unix/X0$' /proc/net/unix; }
if [ -z "${DISPLAY:-}" ] && ! display0_listening; then
    Xvfb :0 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 1 50); do display0_listening && break; sleep 0.1; done
fi
ctest_log="$(mktemp)"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300 | tee "$ctest_log"
passed=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$ctest_log")
rm -f "$ctest_log"

# Runs the tests of one sanitizer build that match a filter and counts them into the summary.
run_sanitized() {
    local log
    log="$(mktemp)"
    "$1/tests/halcyra_processor_tests" --gtest_filter="$2" | tee "$log"
    passed=$((passed + $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log")))
    rm -f "$log"
}

# ThreadSanitizer: the stress tests only.
tsan="$BUILD-thread"
configure "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALCYRA_SANITIZE=thread -DHALCYRA_ASSERTIONS=ON \
    -DHALCYRA_BUILD_BENCH=OFF -DHALCYRA_WERROR=ON
cmake --build "$tsan" -j "$JOBS" --target halcyra_processor_tests
echo "Stress tests under ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1" run_sanitized "$tsan" 'Stress*'

# AddressSanitizer with clang: the stress tests again, the tests of what happens after an owner is
# destroyed (only a sanitizer sees a use of freed memory there), a host releasing the bundle
# straight after a burst of changes, and the fuzzers.
asan="$BUILD-address"
configure_address_tree "$asan"
cmake --build "$asan" -j "$JOBS" --target halcyra_processor_tests halcyra_headless_tests state_fuzzer preset_fuzzer sample_fuzzer
echo "Stress and after-destruction tests under AddressSanitizer"
ASAN_OPTIONS="detect_leaks=0" run_sanitized "$asan" 'Stress*:*.AfterDestruction*'
# The main tree's bundle in a host under AddressSanitizer: program changes and state loads from a
# host thread, then a release at once (scripts/headless-bursts.sh runs it as often as asked).
run_headless_bursts "$asan" "${HALCYRA_HEADLESS_RUNS:-3}"
passed=$((passed + 1))

# The fuzzers start from the seeds (which keep every input that once found a fault) with a
# fixed random seed and run count, so a given commit fuzzes the same inputs on every machine;
# HALCYRA_FUZZ_RUNS and HALCYRA_FUZZ_SEED explore further.
fuzz_runs="${HALCYRA_FUZZ_RUNS:-6000}"
fuzz_seed="${HALCYRA_FUZZ_SEED:-1}"
# Each fuzzer: its seed folder, its longest input and its dictionary, if any.
fuzz_targets=(
    "state_fuzzer xml 8192 -dict=$ROOT/fuzz/xml.dict"
    "preset_fuzzer xml 8192 -dict=$ROOT/fuzz/xml.dict"
    "sample_fuzzer samples 16384 -dict=$ROOT/fuzz/audio.dict"
)
for target in "${fuzz_targets[@]}"; do
    read -r fuzzer seeds max_len dict <<<"$target"
    corpus="$(mktemp -d)"
    artifacts="$(mktemp -d)"
    home="$(mktemp -d)"
    echo "Fuzzing $fuzzer: $fuzz_runs runs from seed $fuzz_seed"
    set +e
    HOME="$home" ASAN_OPTIONS="detect_leaks=0" "$asan/fuzz/$fuzzer" -seed="$fuzz_seed" -runs="$fuzz_runs" \
        -max_total_time=300 -timeout=5 -max_len="$max_len" -rss_limit_mb=4096 -print_final_stats=1 \
        ${dict:+"$dict"} -artifact_prefix="$artifacts/" "$corpus" "$ROOT/fuzz/seeds/$seeds" 2>&1 \
        | grep -v "# Uses:" | tail -n 12
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -ne 0 ]; then
        for input in "$artifacts"/*; do
            [ -f "$input" ] || continue
            echo "$fuzzer failed on this input (base64; keep it in fuzz/seeds/$seeds/):"
            base64 -w 76 "$input"
        done
        exit "$status"
    fi
    rm -rf "$artifacts" "$corpus" "$home"
    passed=$((passed + 1))
done

echo "tests: $passed passed, 0 failed"

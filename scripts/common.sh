# Shared by the scripts: where things live and how the build is configured.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# build/ is the test command's tree (assertions on, warnings are errors); build-release/ is the
# plain Release tree the run command ships from.
BUILD="${HALCYRA_BUILD_DIR:-$ROOT/build}"
RELEASE_BUILD="${HALCYRA_RELEASE_BUILD_DIR:-$ROOT/build-release}"
JOBS="${HALCYRA_JOBS:-$(nproc)}"
BUNDLE="$RELEASE_BUILD/plugin/OrvaneHalcyra_artefacts/Release/VST3/Orvane Halcyra.vst3"
HOST="$RELEASE_BUILD/tools/host/halcyra-host"

configure() {
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# The AddressSanitizer tree (clang, with the fuzzers): it builds no bundle of its own, and its
# headless host tests load the main tree's.
configure_address_tree() {
    configure "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DHALCYRA_FUZZ=ON -DHALCYRA_ASSERTIONS=ON -DHALCYRA_BUILD_BENCH=OFF -DHALCYRA_WERROR=ON \
        -DHALCYRA_HOSTED_BUNDLE="$BUILD/plugin/OrvaneHalcyra_artefacts/Release/VST3/Orvane Halcyra.vst3"
}

# Runs the headless burst-and-release test of an AddressSanitizer tree n times, each in a fresh
# process (nothing synthesised yet); fails at the first run that does not end cleanly.
run_headless_bursts() {
    local tree="$1" runs="$2" run
    for run in $(seq 1 "$runs"); do
        if ! ASAN_OPTIONS="detect_leaks=0" "$tree/tests/halcyra_headless_tests" \
            --gtest_filter='HeadlessHostTest.*' >"$tree/headless-burst.log" 2>&1; then
            grep -v "JUCE Assertion" "$tree/headless-burst.log" | tail -n 40
            echo "headless burst and release: run $run of $runs failed"
            return 1
        fi
    done
    echo "headless burst and release: $runs of $runs runs clean"
}

# Without an X display, starts Xvfb on the first free display from :90 and exports DISPLAY, its
# screen 1280x1024x24 unless given (start_virtual_display 2400x2400x24); xvfb_pid is the server's
# process id (empty when DISPLAY was already set). The caller kills it.
xvfb_pid=""
start_virtual_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local n
    for n in $(seq 90 150); do
        [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "${1:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        export DISPLAY=":$n"
        return 0
    done
}

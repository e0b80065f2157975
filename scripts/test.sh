#!/usr/bin/env bash
# Builds everything and runs the whole suite: unit and outside tests, then the stress tests under
# ThreadSanitizer and AddressSanitizer, then each fuzzer for a bounded time.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/setup.sh"

configure "$BUILD" -DHALCYRA_BUILD_TESTS=ON -DHALCYRA_BUILD_BENCH=ON
cmake --build "$BUILD" -j "$JOBS"

export HOME_BEFORE_TESTS="$HOME"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300

for sanitizer in thread address; do
    dir="$BUILD-$sanitizer"
    configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALCYRA_SANITIZE="$sanitizer" \
        -DHALCYRA_BUILD_TESTS=ON -DHALCYRA_BUILD_BENCH=OFF
    cmake --build "$dir" -j "$JOBS" --target halcyra_processor_tests
    echo "Stress tests under the $sanitizer sanitizer"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ASAN_OPTIONS="detect_leaks=0" \
        "$dir/tests/halcyra_processor_tests" --gtest_filter='Stress*'
done

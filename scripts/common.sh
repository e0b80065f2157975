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

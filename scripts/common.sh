# Shared by the scripts: where things live and how the build is configured.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${HALCYRA_BUILD_DIR:-$ROOT/build}"
JOBS="${HALCYRA_JOBS:-$(nproc)}"
BUNDLE="$BUILD/plugin/OrvaneHalcyra_artefacts/Release/VST3/Orvane Halcyra.vst3"
HOST="$BUILD/tools/host/halcyra-host"

configure() {
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

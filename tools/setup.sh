#!/usr/bin/env bash
# Installs what Quorvin needs from Debian's packages and builds it (Release) into build/.
#   bash tools/setup.sh            everything: the plug-in, its tools, every test suite and the benchmarks
#   bash tools/setup.sh --plugin   only the VST3 and LV2 bundles and the command-line host
#   bash tools/setup.sh --packages everything's packages, nothing built (CI's first checks need only them)
set -euo pipefail
cd "$(dirname "$0")/.."

plugin_only=false
packages_only=false
[ "${1:-}" = "--plugin" ] && plugin_only=true
[ "${1:-}" = "--packages" ] && packages_only=true

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source juce-tools
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libgl-dev
)
if ! $plugin_only; then
    packages+=(
        libgtest-dev libbenchmark-dev libgmp-dev
        xvfb xauth libxtst-dev
        clang libclang-rt-dev clang-format fonts-dejavu-core
        jalv jackd2 lv2-dev lilv-utils sordi
        ardour bsdextrautils
        qtractor libjack-jackd2-dev
        # LV2 bundles musicians install beside Quorvin (x42-plugins and qmidiarp relabel LV2's classes), so that
        # every run proves the hosted tests pass beside them.
        x42-plugins qmidiarp
    )
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    # jackd2 asks whether to allow real-time scheduling; the default answer is fine.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

$packages_only && exit 0

# Lets ccache reuse objects compiled in another checkout of the project.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

if $plugin_only; then
    # A build folder configured before keeps its test suites configured (not built); a new one leaves them out,
    # since their packages are not installed here.
    first_configure=()
    [ -f build/CMakeCache.txt ] || first_configure=(-DQUORVIN_TESTS=OFF -DQUORVIN_BENCH=OFF)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_PLUGIN=ON "${first_configure[@]}"
    cmake --build build --target Quorvin_VST3 Quorvin_LV2 quorvin-host
else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_PLUGIN=ON -DQUORVIN_TESTS=ON \
        -DQUORVIN_BENCH=ON
    cmake --build build
fi

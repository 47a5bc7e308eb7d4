#!/usr/bin/env bash
# Installs the Debian packages Vistrada Designer needs to build, test and benchmark.
# Idempotent: only missing packages are installed.
#   scripts/install-deps.sh          build + test dependencies
#   scripts/install-deps.sh --bench  also the peer libraries the benchmarks compare against
set -euo pipefail

BUILD_PKGS=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev libomp-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6openglwidgets6 qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev libglx-dev libegl-dev
  libeigen3-dev
  libembree-dev libtbb-dev
  libtinygltf-dev nlohmann-json3-dev libstb-dev
  libdraco-dev
  libeasyloggingpp-dev
  libhidapi-dev
  libtinyobjloader-dev
  libpolyclipping-dev
  libssl-dev
  libcgal-dev libgmp-dev libmpfr-dev libboost-dev
  xvfb xauth libgl1-mesa-dri mesa-utils libqt6svg6
)
BENCH_PKGS=(libassimp-dev libnanoflann-dev libopenmesh-dev libopen3d-dev)

want=("${BUILD_PKGS[@]}")
if [[ "${1:-}" == "--bench" ]]; then want+=("${BENCH_PKGS[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

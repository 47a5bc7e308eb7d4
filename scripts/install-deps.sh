#!/usr/bin/env bash
# Installs the Debian packages Vistrada Designer needs to build, test and benchmark.
# Idempotent: only missing packages are installed.
#   scripts/install-deps.sh          build + test dependencies
#   scripts/install-deps.sh --bench  also the peer libraries the benchmarks compare against
set -euo pipefail

BUILD_PKGS=(
  build-essential cmake ninja-build ccache mold pkg-config git
  clang libclang-rt-14-dev libomp-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6openglwidgets6 qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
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
  x11-utils libxcb1-dev fonts-dejavu-core
)
BENCH_PKGS=(libassimp-dev libnanoflann-dev libopenmesh-dev libopen3d-dev libmeshoptimizer-dev libopenvdb-dev)

want=("${BUILD_PKGS[@]}")
if [[ "${1:-}" == "--bench" ]]; then want+=("${BENCH_PKGS[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The interface font: the five Poppins faces from the npm package @fontsource/poppins
# (WOFF2, Latin subset), placed in the folder the program reads its fonts from
# (Resources/fonts beside the build folders; not versioned). The package is kept in a
# cache so the fetch happens once. Best effort: without it the program uses DejaVu Sans.
fetch_fonts() {
  local root version cache dest
  root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
  version=5.3.0
  dest="$root/Resources/fonts"
  local -A faces=([Regular]=400 [Thin]=100 [Bold]=700 [ExtraLight]=200 [SemiBold]=600)
  local all=1
  for face in "${!faces[@]}"; do [[ -s "$dest/Poppins-$face.woff2" ]] || all=0; done
  [[ $all -eq 1 ]] && return 0
  command -v npm >/dev/null || { echo "npm not found: Poppins not installed" >&2; return 1; }
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/vistrada-designer/fontsource-poppins-$version"
  if [[ ! -d "$cache/package/files" ]]; then
    local tmp
    tmp=$(mktemp -d)
    (cd "$tmp" && npm pack --silent "@fontsource/poppins@$version" >/dev/null) || { rm -rf "$tmp"; return 1; }
    mkdir -p "$cache"
    tar -xzf "$tmp"/fontsource-poppins-*.tgz -C "$cache" || { rm -rf "$tmp"; return 1; }
    rm -rf "$tmp"
  fi
  mkdir -p "$dest"
  for face in "${!faces[@]}"; do
    cp "$cache/package/files/poppins-latin-${faces[$face]}-normal.woff2" "$dest/Poppins-$face.woff2" || return 1
  done
  cp "$cache/package/LICENSE" "$dest/Poppins-LICENSE.txt" 2>/dev/null || true
}
fetch_fonts || echo "Poppins could not be fetched: the program falls back to DejaVu Sans." >&2

# The Khronos glTF validator (npm package gltf-validator), run by the glTF export tests
# through scripts/gltf-validate.js. Kept in the cache folder, outside the repository;
# the tests fail when it is missing.
fetch_gltf_validator() {
  local version cache
  version=2.0.0-dev.3.10
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/vistrada-designer/gltf-validator-$version"
  [[ -f "$cache/package/package.json" ]] && return 0
  command -v npm >/dev/null || { echo "npm not found: gltf-validator not installed" >&2; return 1; }
  local tmp
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "gltf-validator@$version" >/dev/null) || { rm -rf "$tmp"; return 1; }
  mkdir -p "$cache"
  tar -xzf "$tmp"/gltf-validator-*.tgz -C "$cache" || { rm -rf "$tmp"; return 1; }
  rm -rf "$tmp"
}
fetch_gltf_validator || echo "gltf-validator could not be fetched: the glTF export tests will fail." >&2

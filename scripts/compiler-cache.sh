#!/usr/bin/env bash
# Compiler launcher of the build (CMake's <LANG>_COMPILER_LAUNCHER): runs a compile
# through ccache with settings that let a checkout in any folder reuse the objects
# another checkout put in the shared cache.
#   compiler-cache.sh <source root> <ccache> <compiler> <arguments...>
#
# - Paths under the source root are hashed relative to it, the working folder is
#   not hashed.
# - Precompiled headers: GCC writes a different .gch at every run (its contents
#   follow the compiler's memory layout), and ccache keys every object compiled
#   against it by the .gch's bytes. So a .gch compiled again anywhere (a miss, a
#   concurrent build in another checkout) made every object of its library miss
#   in every other checkout, and each hit hashed the ~200 MB file once more. Next
#   to each .gch this launcher writes "<file>.gch.sum", a digest of what the header
#   is made of (the compile line with the source root taken out and the
#   preprocessed header), and ccache hashes that instead (pch_external_checksum).
#   Compiles that make or use a precompiled header get a namespace of their own,
#   so the cache entries keyed by the bytes of a .gch (made before the digests)
#   are never looked at again.
set -uo pipefail

root=$1
ccache=$2
shift 2

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_PCH_EXTSUM=1

gch=
prev=
for a in "$@"; do
  if [[ "$prev" == "-o" && "$a" == *.gch ]]; then gch=$a; fi
  if [[ "$prev" == "-include" && "$a" == */cmake_pch.hxx ]]; then export CCACHE_NAMESPACE=pch-digest; fi
  prev=$a
done
if [[ -z "$gch" ]]; then
  exec "$ccache" "$@"
fi

# A stale digest beside a new header would let objects of the old one match.
rm -f "$gch.sum"
"$ccache" "$@" || exit $?

# The same compile line, preprocessing only: without output and dependency file,
# without line markers (they hold the checkout's folder).
compiler=$1
shift
args=()
skip=0
for a in "$@"; do
  if ((skip)); then skip=0; continue; fi
  case "$a" in
    -o|-MT|-MF|-MQ) skip=1 ;;
    -c|-MD|-MMD|-Winvalid-pch) ;;
    *) args+=("$a") ;;
  esac
done
{
  "$compiler" --version | head -n 1
  printf '%s\n' "${args[@]//"$root"/}"
  "$compiler" "${args[@]}" -E -P -o - || exit 1
} | sha256sum | cut -d ' ' -f 1 > "$gch.sum.tmp" && mv "$gch.sum.tmp" "$gch.sum" || rm -f "$gch.sum.tmp"
exit 0

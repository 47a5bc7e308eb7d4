#!/usr/bin/env bash
# Developer entry point of Vistrada Designer.
#   ./dev.sh run [file]     build and start the program
#   ./dev.sh test           build and run every test (plus the mesh and part libraries under ASan/UBSan,
#                           and each file-reader fuzzer for FUZZ_SECS seconds, default 3)
#   ./dev.sh realscans      build the real-scan suite and run its full matrix: every workflow on every arch
#                           of the real-scan folder (CI runs a covering set of it); the table of cells lands
#                           in build/realscans-matrix.txt
#   ./dev.sh bench          build the benchmarks (programs land in build-bench/benchmarks)
#   ./dev.sh fuzz [secs]    build the file-reader fuzzers with clang and run each for secs (default 60)
set -euo pipefail
# Arguments naming existing files (a document for `run`) are made absolute before
# the script moves to the repository.
args=()
for a in "${@:2}"; do
  if [[ -e "$a" ]]; then args+=("$(readlink -f "$a")"); else args+=("$a"); fi
done
set -- ${1+"$1"} ${args[@]+"${args[@]}"}
cd "$(dirname "$(readlink -f "$0")")"

JOBS=${JOBS:-$(nproc)}

# Runs a step of the build and prints its wall and CPU time ("[time] label: ..."),
# so that a CI log shows where the time goes.
timed() {  # label, command...
  local TIMEFORMAT="[time] $1: %0R s wall, %0U s user + %0S s system CPU"
  shift
  time "$@"
}

# Builds a tree and prints how the compiler cache served it ("[cache] ...": counted
# for this build alone, though other builds share the cache).
build_tree() {  # dir, label
  local log="$1/ccache-stats.log"
  rm -f "$log"
  CCACHE_STATSLOG="$PWD/$log" timed "$2" cmake --build "$1" -j "$JOBS"
  if [[ -f "$log" ]] && command -v ccache >/dev/null; then
    CCACHE_STATSLOG="$PWD/$log" ccache --show-log-stats | grep -E '^ *(Hits|Misses):' | tr -s ' ' |
      sed "s/^ */[cache] $2: /"
  fi
}

# Runs each fuzz target of a build tree for secs seconds on its seeds (and a
# scratch corpus in the tree), JOBS of them at a time (each fuzzes on one core);
# a target that finds a fault fails the run, and its log and the input that did
# it stay in <dir>/fuzz-artifacts. The logs are shown in the targets' order.
run_fuzzer() {  # dir, secs, name
  local dir=$1 secs=$2 name=$3 seeds=()
  mkdir -p "$dir/corpus/$name"
  [[ -d "fuzz/seeds/${name#fuzz_}" ]] && seeds=("fuzz/seeds/${name#fuzz_}")
  "$dir/fuzz/$name" -max_total_time="$secs" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$dir/fuzz-artifacts/$name-" "$dir/corpus/$name" "${seeds[@]}" \
    >"$dir/fuzz-artifacts/$name.log" 2>&1
}
run_fuzzers() {  # dir, secs
  local dir=$1 secs=$2 status=0 f name running=0 names=() pids=()
  mkdir -p "$dir/fuzz-artifacts"
  for f in "$dir"/fuzz/fuzz_*; do
    [[ -f "$f" && -x "$f" ]] && names+=("$(basename "$f")")
  done
  for name in "${names[@]}"; do
    if (( running >= JOBS )); then wait -n || true; running=$((running - 1)); fi
    run_fuzzer "$dir" "$secs" "$name" &
    pids+=($!)
    running=$((running + 1))
  done
  local i
  for i in "${!names[@]}"; do
    name=${names[$i]}
    echo "== $name ($secs s)"
    if wait "${pids[$i]}"; then
      tail -n 5 "$dir/fuzz-artifacts/$name.log"
    else
      tail -n 40 "$dir/fuzz-artifacts/$name.log"
      echo "!! $name failed (log: $dir/fuzz-artifacts/$name.log)"
      status=1
    fi
  done
  return $status
}

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S . -B "$dir" -G Ninja "$@"
  else
    cmake -S . -B "$dir" "$@" >/dev/null
  fi
}

cmd=${1:-}
[[ $# -gt 0 ]] && shift
case "$cmd" in
  run)
    scripts/install-deps.sh
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # The program and what it links, not the tests (./dev.sh test builds those).
    cmake --build build -j "$JOBS" --target VistradaDesigner
    if [[ -x build/VistradaDesigner ]]; then
      exec build/VistradaDesigner "$@"
    fi
    echo "Vistrada Designer cannot start yet: only the mesh library is built so far." >&2
    exit 1
    ;;
  test)
    scripts/install-deps.sh
    timed configure configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    build_tree build build
    status=0
    # Drawing tests need a display: without one they run under Xvfb, always with
    # Mesa's software renderer, and a missing context fails them instead of skipping.
    # -noreset: an X server that resets whenever its last client leaves refuses the
    # next test programs for a moment.
    # Every program sets passive OpenMP waiting by restarting itself once; set here,
    # the thousands of test starts skip that restart.
    export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
    runner=()
    if [[ -z "${DISPLAY:-}" ]]; then runner=(xvfb-run -a -s "-noreset -screen 0 1280x1024x24"); fi
    (cd build && VD_REQUIRE_GL=1 LIBGL_ALWAYS_SOFTWARE=1 timed tests "${runner[@]}" \
      ctest --output-on-failure -j "$JOBS") || status=1
    # Second build: the mesh and part libraries and their tests under AddressSanitizer
    # and UBSan, compiled with clang, so that CI compiles them with both compilers.
    # The file-reader fuzzers are built there too, on the same libraries, and each
    # runs a few seconds on its seeds, so that `./dev.sh fuzz` cannot break unseen.
    timed "sanitized configure" configure build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVD_SANITIZE=ON -DVD_KERNEL_ONLY=ON \
      -DVD_BUILD_FUZZ=ON
    build_tree build-asan "sanitized build"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      timed "fuzzers" run_fuzzers build-asan "${FUZZ_SECS:-3}" || status=1
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      timed "sanitized tests" ctest --output-on-failure -j "$JOBS") || status=1
    exit $status
    ;;
  realscans)
    scripts/install-deps.sh
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j "$JOBS" --target test_app_realscans
    export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
    runner=()
    if [[ -z "${DISPLAY:-}" ]]; then runner=(xvfb-run -a -s "-noreset -screen 0 1280x1024x24"); fi
    report=$PWD/build/realscans-matrix.txt
    rm -f "$report"
    status=0
    (cd build && VD_REAL_SCAN_MATRIX=full VD_REAL_SCAN_REPORT="$report" VD_REQUIRE_GL=1 LIBGL_ALWAYS_SOFTWARE=1 \
      timed "real-scan matrix" "${runner[@]}" ctest --output-on-failure -j "$JOBS" -R '^app/realscans/') || status=1
    [[ -f "$report" ]] && sort "$report"
    exit $status
    ;;
  bench)
    scripts/install-deps.sh --bench
    configure build-bench -DCMAKE_BUILD_TYPE=Release -DVD_BUILD_BENCHMARKS=ON -DVD_BUILD_TESTS=OFF
    cmake --build build-bench -j "$JOBS"
    echo "Benchmarks built in build-bench/benchmarks:"
    ls build-bench/benchmarks | grep '^bench_' || true
    ;;
  fuzz)
    secs=${1:-60}
    scripts/install-deps.sh
    CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DVD_BUILD_FUZZ=ON -DVD_KERNEL_ONLY=ON -DVD_BUILD_TESTS=OFF
    cmake --build build-fuzz -j "$JOBS"
    run_fuzzers build-fuzz "$secs"
    ;;
  *)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Kivo Engine developer entry point.
#   ./dev.sh run [disc [arguments]]
#                   install what building and running kivo needs, build it
#                   (release) and run it on the named disc image with the
#                   arguments that follow (paths as seen from the folder it
#                   is called in), or on the engine's test disc when none is
#                   named
#   ./dev.sh test   install what is missing, check the includes against the
#                   layer order, build and run every test:
#                   native under AddressSanitizer/UBSan (GL tests on Mesa
#                   llvmpipe under Xvfb), the Windows build under wine (its
#                   third-party libraries built once by tools/windeps and
#                   cached), and the fuzz targets for a short while,
#                   several at once; the run ends with each phase's seconds
set -euo pipefail
# the caller's folder: the paths given to "run" are read from there
CALLER=$PWD
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=${KIVO_JOBS:-$(nproc)}
# The test X server: an X server that resets when its last client leaves
# refuses new ones until it has, and a test whose window opens in that gap
# finds no display; -noreset keeps it up between the test processes.
XVFB_ARGS="-screen 0 1280x1024x24 -noreset"

# What a failing stage is called in the closing "dev: ... failed" line.
STAGE=""
PRINT_PHASES=
on_exit() {
  local status=$?
  [ -z "$PRINT_PHASES" ] || print_phases "$status"
  if [ "$status" -ne 0 ] && [ -n "$STAGE" ]; then echo "dev: $STAGE failed" >&2; fi
}
trap on_exit EXIT

# What building and running kivo needs (the test disc is made with
# xorriso from DejaVu Sans; the self-update's HTTPS and SHA-256 are libcurl
# and OpenSSL's), and what only the tests need besides (openssl makes the
# loopback HTTPS stand-in's certificates).
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libzip-dev libstb-dev libsdl2-dev libcurl4-openssl-dev libssl-dev
  libavformat-dev libavcodec-dev libavfilter-dev libswresample-dev libavutil-dev libswscale-dev
  glslang-dev glslang-tools libvulkan-volk-dev libvulkan-dev
  libgl1-mesa-dri xorriso fonts-dejavu-core fonts-dejavu-extra
)
TEST_PACKAGES=(
  git libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 nasm dpkg-dev python3
  xvfb xauth mesa-vulkan-drivers vulkan-validationlayers vulkan-tools spirv-tools
  imagemagick ffmpeg sox zip unzip libtomcrypt-dev lua5.4 xdotool openssl
)

install_missing() { # package names
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "dev: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() { # dir, cmake args...; BUILD_TARGETS (when set) names what to build
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}

build_native() {
  build build/asan -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON
}

run_native_tests() {
  # The sanitizer runtime's record of dynamic TLS blocks goes stale under
  # this glibc (a block's range is read as a small garbage address), and
  # the leak checker's tracer then dies on it at exit in tests that load
  # the GL driver and decode movies; not tracking those blocks removes the
  # fault at its cause.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
  xvfb-run -a -s "$XVFB_ARGS" \
    ctest --test-dir build/asan --output-on-failure -j "$JOBS" && return 0
  # Two faults that are not the test's: LeakSanitizer's own tracer thread
  # now and then dies while it stops the threads of a GL test that has
  # already passed ("Tracer caught signal 11"); and a GL driver module
  # that SDL unloaded with its window leaves an allocation that the checker
  # can no longer trace, reported as a leak made by "<unknown module>".
  # Such cases, and only such cases, run again, one at a time.
  only_checker_faults build/asan || return 1
  echo "dev: the leak checker failed on its own in: $(cut -d: -f2- build/asan/Testing/Temporary/LastTestsFailed.log | tr '\n' ' ')- running them again"
  xvfb-run -a -s "$XVFB_ARGS" \
    ctest --test-dir build/asan --output-on-failure --rerun-failed
}

only_checker_faults() { # build dir: 0 when every failed case passed and failed only in the leak checker as above
  local dir=$1/Testing/Temporary name block
  [ -s "$dir/LastTestsFailed.log" ] || return 1
  while IFS=: read -r _ name; do
    block=$(awk -v n="$name" '$2 == "Testing:" && $3 == n { on = 1 }
                              on { print }
                              on && index($0, "\"" n "\" end time:") == 1 { exit }' "$dir/LastTest.log")
    grep -q -E '\[  PASSED  \] 1 test\.' <<<"$block" || return 1
    if grep -q -E 'ERROR: AddressSanitizer|runtime error|\[  FAILED  \]' <<<"$block"; then return 1; fi
    if grep -q '^Tracer caught signal' <<<"$block" &&
       grep -q 'LeakSanitizer has encountered a fatal error' <<<"$block"; then
      continue
    fi
    # every leak's first frame past the allocator is in unloaded code
    awk '/ERROR: LeakSanitizer: detected memory leaks/ { report = 1 }
         /(Direct|Indirect) leak of/ { leaks++; open = 1; next }
         open && /^ *#[0-9]+ / {
           if ($0 ~ /__interceptor_|asan_malloc_linux|libasan/) next
           if ($0 !~ /\(<unknown module>\)/) bad = 1
           open = 0
         }
         END { exit !(report && leaks > 0 && !bad) }' <<<"$block" || return 1
  done <"$dir/LastTestsFailed.log"
}

# The Windows libraries build (or come from the cache) while the native
# tests build and run.
start_windeps() {
  mkdir -p build
  rm -f build/windeps.seconds
  (
    start=$SECONDS status=0
    KIVO_WINDEPS_JOBS=${KIVO_WINDEPS_JOBS:-$JOBS} tools/windeps/windeps.sh >build/windeps.prefix 2>build/windeps.log || status=$?
    echo $((SECONDS - start)) >build/windeps.seconds
    exit "$status"
  ) &
  WINDEPS_PID=$!
}

wait_windeps() {
  local status=0
  wait "$WINDEPS_PID" || status=$?
  cat build/windeps.log >&2
  [ "$status" -eq 0 ] || { echo "dev: the Windows libraries did not build" >&2; return 1; }
  KIVO_WINDEPS_PREFIX=$(cat build/windeps.prefix)
  export KIVO_WINDEPS_PREFIX
}

build_windows() {
  # What an earlier configure found in another prefix is stale.
  local cache=build/win64/CMakeCache.txt
  if [ -f "$cache" ] && [ "$(sed -n 's/^KIVO_WINDEPS_PREFIX:[A-Z]*=//p' "$cache")" != "$KIVO_WINDEPS_PREFIX" ]; then
    rm -f "$cache"
  fi
  build build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DKIVO_WINDEPS_PREFIX="$KIVO_WINDEPS_PREFIX" -DKIVO_BENCH=ON
}

run_windows_tests() {
  xvfb-run -a -s "$XVFB_ARGS" tools/windeps/wine-ctest.sh build/win64 -j "$JOBS"
}

# The threaded protocols' cases once more under ThreadSanitizer: a small
# build of their test binary only.
build_thread_checker() {
  BUILD_TARGETS="test_kivo_models_showroom test_kivo_render_view" build build/tsan -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE_THREAD=ON
}

run_thread_checker() {
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    build/tsan/tests/models/showroom/test_kivo_models_showroom --gtest_filter='ShowroomLoader.*' &&
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    build/tsan/tests/render/view/test_kivo_render_view --gtest_filter='ViewLoader.*'
}

build_fuzzers() {
  # native: the menu host's targets need the drawing toolkit
  build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKIVO_FUZZ=ON -DKIVO_TESTS=OFF
}

run_fuzzers() {
  KIVO_JOBS=$JOBS tools/check/fuzzers.sh build/fuzz fuzz/seeds
}

# Each phase's seconds, printed when the run ends (also when it fails), so
# that every log shows where the time goes.
PHASE=
PHASE_START=0
PHASE_LINES=()
phase() { # name of the phase that starts now
  phase_end ""
  PHASE=$1
  STAGE=$1
  PHASE_START=$SECONDS
}
phase_end() { # note for the phase that ends
  [ -n "$PHASE" ] || return 0
  PHASE_LINES+=("$(printf '%-18s %5d s%s' "$PHASE" $((SECONDS - PHASE_START)) "$1")")
  PHASE=
}
print_phases() { # exit status of the run
  local status=$1 line
  if [ "$status" -ne 0 ]; then phase_end " (failed)"; fi
  PHASE_LINES+=("$(printf '%-18s %5d s' total "$SECONDS")")
  for line in "${PHASE_LINES[@]}"; do echo "dev: $line"; done
}

case "${1:-}" in
  run)
    STAGE="installing the packages"
    install_missing "${RUN_PACKAGES[@]}"
    STAGE="the build of kivo"
    BUILD_TARGETS="kivo fixture-disc" build build/release -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF -DKIVO_BENCH=OFF
    shift
    [ $# -gt 0 ] || set -- "$ROOT/build/release/fixture-disc.iso"
    # run from the caller's folder, so that the disc image and the other
    # paths named are the ones the caller means
    cd "$CALLER"
    exec "$ROOT/build/release/kivo/kivo" "$@"
    ;;
  test)
    PRINT_PHASES=1
    phase install
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    start_windeps
    phase "layer check"
    tools/check/layers.sh
    phase "native build"
    build_native
    phase "native tests"
    run_native_tests
    phase "thread checker"
    build_thread_checker
    run_thread_checker
    phase "Windows libraries"
    wait_windeps
    phase_end " waited (ready after $(cat build/windeps.seconds) s, beside the native phases)"
    phase "Windows build"
    build_windows
    phase "tests under wine"
    run_windows_tests
    phase "fuzz build"
    build_fuzzers
    phase fuzzing
    run_fuzzers
    phase_end ""
    STAGE=""
    echo "dev: all tests passed"
    ;;
  *)
    echo "usage: $0 run [disc [arguments]] | test" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Sets up, builds and passes the tests: the warnings-clean build, the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, again under ThreadSanitizer, and the fuzz
# targets, each replaying its seeds and fuzzing for a while (scripts/fuzz.sh).
# Usage: bash scripts/test.sh [--quick]
#   --quick  only the warnings-clean build and its tests (for the edit-build-test loop).
#   SV_FUZZ_SECONDS  how long each fuzz target fuzzes after its replay (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
started=$(date +%s)

bash scripts/setup.sh

# GL tests draw headless on Mesa's software rasteriser, the same on every machine.
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
export EGL_PLATFORM=surfaceless

# Window tests run on one virtual X server (1280x800, 24 bits) that serves every stage. Xvfb
# picks a free display number itself and writes it to the given descriptor once it is ready.
# No accessibility bus and no settings daemon: GTK then needs nothing but the X server.
export NO_AT_BRIDGE=1
export GSETTINGS_BACKEND=memory
xvfb_display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$xvfb_display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$xvfb_display_file"' EXIT
for _ in $(seq 100); do
    [ -s "$xvfb_display_file" ] && break
    sleep 0.1
done
if [ ! -s "$xvfb_display_file" ]; then
    echo "test.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$xvfb_display_file")"
echo "== X server for the window tests on $DISPLAY"
echo "== free disk space beside the checkout: $(df -h --output=avail . | tail -n 1 | tr -d ' ')"

# Sanitizer reports from the desktop libraries themselves (GTK, GLib, fontconfig, Pango, X11,
# Mesa) are suppressed; see the files for why.
lsan_suppressions="$root/scripts/sanitizers/lsan.supp"
tsan_suppressions="$root/scripts/sanitizers/tsan.supp"

configure() {  # configure <dir> <extra cmake args...>
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}

# The four build trees together take about 9 GB. A clean clone under CI never builds again, so
# there a stage's tree is thrown away once its tests have passed: the disk then holds one or
# two trees at a time. Elsewhere the trees stay for the next incremental build.
drop_tree() {  # drop_tree <dir>
    if [ "${CI:-}" = "true" ]; then rm -rf "$1"; fi
}

run_tests() {  # run_tests <dir> [ctest args...]
    local dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
}

echo "== formatting (clang-format, every tracked C++ file)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== layers (every project #include against docs/architecture.md)"
python3 scripts/check_layers.py

echo "== build (warnings are errors)"
configure build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_WERROR=ON
corpus=$(cmake -L -N build/test 2>/dev/null | sed -n 's/^SV_TESTDATA_DIR:PATH=//p')
if [ ! -d "$corpus/gp" ]; then
    echo "== corpus folder missing: $corpus/gp (corpus tests are skipped; under CI=true they fail)"
fi
cmake --build build/test -j "$jobs"
run_tests build/test

if [ "${1:-}" = "--quick" ]; then exit 0; fi
drop_tree build/test

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DSV_SANITIZE=ON -DSV_BENCH=OFF -DSV_WERROR=ON
cmake --build build/asan -j "$jobs"
# intercept_tls_get_addr=0: this runtime's record of a thread's dynamic TLS blocks (those of
# libraries loaded later, Mesa's driver among them) takes a block whose address lies 16 bytes
# into a page for one laid out by an old glibc and reads its start and size from the 16 bytes
# before it. Here those bytes are the allocator's chunk header, so at exit LeakSanitizer scanned
# a made-up range and its own thread crashed ("Tracer caught signal 11 ... LeakSanitizer has
# encountered a fatal error") after a passed test, whenever the memory layout put such a block
# there: the same tests every time for one build, others for the next. Without the record
# LeakSanitizer leaves those blocks unscanned; what Mesa keeps there is suppressed anyway.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$lsan_suppressions run_tests build/asan
drop_tree build/asan

echo "== ThreadSanitizer (the whole suite, the end-to-end test included)"
configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DSV_TSAN=ON -DSV_BENCH=OFF
cmake --build build/tsan -j "$jobs"
tsan_started=$(date +%s)
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$tsan_suppressions run_tests build/tsan
echo "== the suite under ThreadSanitizer took $(($(date +%s) - tsan_started)) s"
drop_tree build/tsan

echo "== fuzz targets (each replays its seeds, then fuzzes ${SV_FUZZ_SECONDS:-30} s)"
CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_FUZZ=ON -DSV_TESTS=OFF -DSV_BENCH=OFF
cmake --build build/fuzz -j "$jobs"
fuzz_started=$(date +%s)
bash scripts/fuzz.sh build/fuzz "${SV_FUZZ_SECONDS:-30}"
echo "== fuzzing took $(($(date +%s) - fuzz_started)) s"

echo "== all test builds passed in $(($(date +%s) - started)) s"

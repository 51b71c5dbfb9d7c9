#!/usr/bin/env bash
# Builds and runs every test twice: the release build, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer; then the tests that run threads under ThreadSanitizer, the
# processing paths under RealtimeSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

# A compiler cache, where one is installed, makes a second run rebuild only what changed. Paths
# are hashed relative to the checkout, so clones of the tree on one machine share the cache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== release build and tests"
# Every part on, whatever an earlier demo configured this tree with.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCORVALE_BUILD_PLUGINS=ON -DCORVALE_BUILD_TESTS=ON \
  -DCORVALE_BUILD_BENCH=ON -DCORVALE_BUILD_ART=ON "${launcher[@]}" >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" -j"$jobs" --output-on-failure

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
# -O1 with line tables only: the sanitizers' reports keep their file and line, and the build
# takes a good deal less time than with full optimisation and debug information.
cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALE_SANITIZE=ON -DCORVALE_BUILD_ART=OFF \
  -DCORVALE_BUILD_PLUGINS=ON -DCORVALE_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" "${launcher[@]}" >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-sanitize" -j"$jobs" --output-on-failure

echo "== ThreadSanitizer build and the tests that run threads"
# Its own build: the thread sanitizer cannot share one with the address sanitizer. Only the
# targets that hold the tests running threads are built (tests/threads with the real editor, the
# module with its factory test, and the DPF plug-in with its editor bridge), and only the tests
# labelled "threads" run; the first report fails the run.
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALE_TSAN=ON \
  -DCORVALE_BUILD_PLUGINS=ON -DCORVALE_BUILD_TESTS=ON -DCORVALE_BUILD_BENCH=OFF -DCORVALE_BUILD_ART=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" "${launcher[@]}" >/dev/null
cmake --build "$root/build-tsan" -j"$jobs" --target corvale_thread_tests corvale_module_thread_tests \
  corvale_dpf_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$root/build-tsan" -L threads -j"$jobs" --output-on-failure

echo "== RealtimeSanitizer build and the real-time runs"
# LLVM's RealtimeSanitizer runtime (clang-19's, whose driver has no -fsanitize=realtime) linked
# whole into the test programs, which open a real-time scope around every processing call of
# our hosts: the module's render callback, LV2 run, CLAP process, VST3 process and the tool's
# render. Any allocation, lock, wait or blocking call made inside one ends the run with a report.
# Compiled as the release build, so the compiler cache serves it and only the links are new;
# only the targets the runs need are built, and only the tests labelled "realtime" run.
cmake -S "$root" -B "$root/build-rtsan" -DCMAKE_BUILD_TYPE=Release -DCORVALE_RTSAN=ON \
  -DCORVALE_BUILD_PLUGINS=ON -DCORVALE_BUILD_TESTS=ON -DCORVALE_BUILD_BENCH=OFF -DCORVALE_BUILD_ART=OFF "${launcher[@]}" >/dev/null
cmake --build "$root/build-rtsan" -j"$jobs" --target corvale_realtime_tests corvale_rt_jack corvale_clap_window_host corvale_thread_tests \
  corvale_dpf_tests
ctest --test-dir "$root/build-rtsan" -L realtime -j"$jobs" --output-on-failure

echo "== fuzz targets, a bounded run of each"
# clang's libFuzzer, in a build of its own: every library instrumented for coverage and built
# with the address and undefined-behaviour sanitizers. Only the fuzz targets are built; the
# runs of CORVALE_FUZZ_SECONDS each share the cores.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALE_FUZZ=ON \
  -DCORVALE_BUILD_PLUGINS=OFF -DCORVALE_BUILD_TESTS=ON -DCORVALE_BUILD_BENCH=OFF -DCORVALE_BUILD_ART=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" "${launcher[@]}" >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs" --target fuzz_state fuzz_hex_state fuzz_automation fuzz_param_text fuzz_audio
ctest --test-dir "$root/build-fuzz" -L fuzz -j"$jobs" --output-on-failure

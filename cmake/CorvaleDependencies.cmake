# Every library and tool the build takes from the system, found once, here. The parts of the
# build are chosen with options; a part that is on requires what it needs and fails to
# configure when it is missing, rather than leaving itself out quietly. scripts/packages/*.list
# names the Debian packages behind each.
#
#   the core, the editor and the `corvale` tool   always: CLI11, libsndfile, FFTW, cairo, FreeType
#   CORVALE_BUILD_PLUGINS  the Linux plug-ins      DPF (dpf-source), X11, patch
#   CORVALE_BUILD_TESTS    the tests               GoogleTest, libpng, Python 3; with the
#                                                  plug-ins also lilv and LV2 for the test hosts
#   CORVALE_BUILD_BENCH    the benchmarks          Google Benchmark
#   CORVALE_BUILD_ART      the art generator       libpng, libimagequant

option(CORVALE_BUILD_PLUGINS "Build the Linux plug-ins (LV2, VST3, CLAP, JACK) on DPF" ON)
option(CORVALE_BUILD_TESTS "Build the tests" ON)
option(CORVALE_BUILD_BENCH "Build the benchmarks" ON)
option(CORVALE_BUILD_ART "Build the art generator that redraws resources/img" ON)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET GLOBAL fftw3)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo cairo-ft cairo-png freetype2)

# Debian's dpf-source, used in place; its CMake module, headers and bundled CLAP headers.
set(DPF_ROOT_DIR /usr/share/dpf CACHE PATH "The DISTRHO Plugin Framework's source folder")
if(CORVALE_BUILD_PLUGINS)
  if(NOT EXISTS ${DPF_ROOT_DIR}/cmake/DPF-plugin.cmake)
    message(FATAL_ERROR "DPF not found in ${DPF_ROOT_DIR}: install dpf-source, or configure with "
                        "-DCORVALE_BUILD_PLUGINS=OFF")
  endif()
  find_package(X11 REQUIRED)
  # Our fixes to DPF's VST3 wrapper are applied with patch (hosts/dpf/patches).
  find_program(CORVALE_PATCH_PROGRAM patch REQUIRED)
endif()

if(CORVALE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(PNG REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()
if(CORVALE_BUILD_TESTS AND CORVALE_BUILD_PLUGINS)
  # The plug-ins' test hosts.
  pkg_check_modules(LILV REQUIRED IMPORTED_TARGET GLOBAL lilv-0)
  pkg_check_modules(LV2 REQUIRED IMPORTED_TARGET GLOBAL lv2)
  # Optional hosts: the tests that drive them are added only where they are installed.
  find_program(CORVALE_ARDOUR_GUI NAMES ardour7 ardour)
  find_program(CORVALE_ARDOUR_LUA ardour7-lua)
endif()

if(CORVALE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

if(CORVALE_BUILD_ART)
  pkg_check_modules(ART_DEPS REQUIRED IMPORTED_TARGET GLOBAL cairo freetype2 libpng imagequant)
endif()

# The Debian package: `cmake --build build --target package-deb` (or `cpack -G DEB` in the
# build folder) makes corvale_<version>_amd64.deb from the build as it stands. It holds the
# plug-ins where every Linux host looks (/usr/lib/lv2, /usr/lib/vst3, /usr/lib/clap), the JACK
# programs and the command-line tool in /usr/bin, the manual pages, the bash completion, a
# desktop entry and icon for each JACK program, the README, copyright and changelog.
#
# The plug-ins come from hosts/dpf/Install.cmake (component `plugins`); everything else here is
# the component `package`, left out of a plain `cmake --install`, which with the default prefix
# puts the plug-ins in the user's own folders and would otherwise need root for the rest.

include(GNUInstallDirs)
set(CORVALE_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package-files)
set(CORVALE_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)

# Manual pages: Markdown kept in docs/man, made roff by go-md2man and compressed as Debian
# wants them (gzip -n: no name or time stamp, so the same page gives the same bytes).
find_program(CORVALE_GO_MD2MAN go-md2man)
find_program(CORVALE_GZIP gzip)
# The icon is the editor's own gain knob, one frame of its film strip, cut out with ImageMagick.
find_program(CORVALE_CONVERT convert)

set(corvale_package_outputs)
if(CORVALE_GO_MD2MAN AND CORVALE_GZIP)
  foreach(page corvale Corvale)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.md ${CORVALE_PACKAGE_DIR}/${page}.1.md @ONLY)
    add_custom_command(
      OUTPUT ${CORVALE_PACKAGE_DIR}/${page}.1 ${CORVALE_PACKAGE_DIR}/${page}.1.gz
      COMMAND ${CORVALE_GO_MD2MAN} -in ${page}.1.md -out ${page}.1
      COMMAND ${CORVALE_GZIP} -9nf -k ${page}.1
      DEPENDS ${CORVALE_PACKAGE_DIR}/${page}.1.md
      WORKING_DIRECTORY ${CORVALE_PACKAGE_DIR}
      COMMENT "Manual page ${page}(1)")
    list(APPEND corvale_package_outputs ${CORVALE_PACKAGE_DIR}/${page}.1.gz)
  endforeach()
else()
  message(STATUS "Packaging: go-md2man or gzip not found; no manual pages, no package (scripts/packages/package.list)")
endif()

configure_file(${CORVALE_PACKAGING_SOURCE}/changelog ${CORVALE_PACKAGE_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CORVALE_PACKAGE_DIR}/changelog.gz
  COMMAND ${CORVALE_GZIP} -9nf -k changelog
  DEPENDS ${CORVALE_PACKAGE_DIR}/changelog
  WORKING_DIRECTORY ${CORVALE_PACKAGE_DIR})
list(APPEND corvale_package_outputs ${CORVALE_PACKAGE_DIR}/changelog.gz)

if(CORVALE_CONVERT)
  # GAIN.png stacks the knob's 13 positions at 210 x 210 each (twice the panel's size); the
  # eleventh, 30 dB, is the one the panel is usually seen at.
  set(corvale_knob ${PROJECT_SOURCE_DIR}/resources/img/GAIN.png)
  add_custom_command(
    OUTPUT ${CORVALE_PACKAGE_DIR}/corvale.png
    COMMAND ${CORVALE_CONVERT} ${corvale_knob} -crop 210x210+0+2100 +repage -resize 128x128
            -define png:exclude-chunks=date,time -strip ${CORVALE_PACKAGE_DIR}/corvale.png
    DEPENDS ${corvale_knob}
    COMMENT "Icon from the editor's gain knob")
  list(APPEND corvale_package_outputs ${CORVALE_PACKAGE_DIR}/corvale.png)
else()
  message(STATUS "Packaging: ImageMagick's convert not found; no icon, no package")
endif()

add_custom_target(corvale_package_files ALL DEPENDS ${corvale_package_outputs})

# What the package holds beyond the plug-ins.
set(corvale_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvale)
install(TARGETS corvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${CORVALE_PACKAGE_DIR}/corvale.1.gz ${CORVALE_PACKAGE_DIR}/Corvale.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT package EXCLUDE_FROM_ALL)
# CorvaleMono has the page of the stereo program, as a link.
install(CODE "file(CREATE_LINK Corvale.1.gz \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/CorvaleMono.1.gz\" SYMBOLIC)"
        COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/completion/corvale
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${CORVALE_PACKAGING_SOURCE}/com.veltmark.corvale.desktop ${CORVALE_PACKAGING_SOURCE}/com.veltmark.corvale-mono.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${CORVALE_PACKAGE_DIR}/corvale.png
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/128x128/apps COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CORVALE_PACKAGING_SOURCE}/copyright ${CORVALE_PACKAGE_DIR}/changelog.gz
        DESTINATION ${corvale_doc_dir} COMPONENT package EXCLUDE_FROM_ALL)

# The plug-in bundles are installed as folders, which CMake leaves as they are: make their
# modules plain files (a module is loaded, never run) and strip them as Debian strips shared
# objects, after the `plugins` component, which CPack installs first. CPack strips the targets
# it knows; the linker's .comment notes go from them too.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(GLOB_RECURSE corvale_modules \"\${root}/lib/lv2/*.so\" \"\${root}/lib/vst3/*.so\")
  if(corvale_modules)
    file(CHMOD \${corvale_modules} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB corvale_programs \"\${root}/lib/clap/*.clap\" \"\${root}/bin/Corvale\" \"\${root}/bin/CorvaleMono\"
                               \"\${root}/bin/corvale\")
    foreach(file IN LISTS corvale_modules corvale_programs)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              --strip-unneeded \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
" COMPONENT package EXCLUDE_FROM_ALL)

# `cpack` installs what is built and builds nothing itself (package-deb names what it needs),
# so it does not wait on every test program of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The maker's name as every format reports it, read from the identity header.
file(STRINGS ${PROJECT_SOURCE_DIR}/plugin/Identity.h _company_line REGEX "^#define CORVALE_COMPANY \"")
string(REGEX REPLACE "^#define CORVALE_COMPANY \"([^\"]*)\".*$" "\\1" CORVALE_COMPANY "${_company_line}")
if(NOT CORVALE_COMPANY OR CORVALE_COMPANY STREQUAL _company_line)
  message(FATAL_ERROR "plugin/Identity.h: CORVALE_COMPANY not found")
endif()
set(CPACK_PACKAGE_VENDOR "${CORVALE_COMPANY}")
set(CPACK_PACKAGE_CONTACT "${CORVALE_COMPANY} <packages@veltmark.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console microphone/line preamplifier plug-in (LV2, VST3, CLAP, JACK)")
set(CPACK_PACKAGE_DESCRIPTION
"Corvale is one channel of a console microphone/line preamplifier: stepped gain
into a saturating amplifier with line and mic voicings and optional 2x
oversampling, polarity, circuit-modelled high-pass and low-pass filters, output
trim and fixed tonal colouring. It renders bit-identically every time.
.
This package holds the stereo and mono plug-ins as LV2, VST3 and CLAP, the JACK
programs Corvale and CorvaleMono, and the command-line renderer corvale.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Corvale;plugins;/" "${PROJECT_BINARY_DIR};Corvale;package;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Programs the package runs rather than links, which dpkg-shlibdeps cannot see: `corvale
# analyze` draws its figures with gnuplot; the JACK programs want a JACK server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
set(CPACK_POST_BUILD_SCRIPTS ${CORVALE_PACKAGING_SOURCE}/drop-ldconfig-scripts.cmake)
include(CPack)

add_custom_target(package-deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Debian package"
  USES_TERMINAL)
add_dependencies(package-deb corvale corvale_dpf corvale_package_files)

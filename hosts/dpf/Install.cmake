# `cmake --install`: every format where Linux hosts look for it.
#
# With CORVALE_INSTALL_USER (the default) and no prefix of one's own, the folders of the user
# who installs: ~/.lv2, ~/.vst3, ~/.clap and ~/.local/bin. Any other prefix, configured
# (-DCMAKE_INSTALL_PREFIX=DIR) or given when installing (`cmake --install <build> --prefix DIR`),
# gets the system layout under it: DIR/lib/lv2, DIR/lib/vst3, DIR/lib/clap and DIR/bin. The
# choice is made when installing, so the home folder is that of the installing user.

option(CORVALE_INSTALL_USER "Install into the user's own plug-in folders unless a prefix is given" ON)

# CMake says whether the prefix is its default only on the first configure; keep the answer.
# A build folder first configured before this file existed never heard it: there, CMake's
# own default on Linux stands for it.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR
   (NOT DEFINED CACHE{CORVALE_DEFAULT_INSTALL_PREFIX} AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  set(CORVALE_DEFAULT_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" CACHE INTERNAL "")
endif()
set(corvale_user_layout OFF)
if(CORVALE_INSTALL_USER AND CMAKE_INSTALL_PREFIX STREQUAL CORVALE_DEFAULT_INSTALL_PREFIX)
  set(corvale_user_layout ON)
endif()

install(CODE "
  set(CORVALE_PREFIX_BEFORE \"\${CMAKE_INSTALL_PREFIX}\")
  if(\"${corvale_user_layout}\" STREQUAL \"ON\" AND CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
    set(CMAKE_INSTALL_PREFIX \"\$ENV{HOME}\")
    set(CORVALE_LV2_DIR .lv2)
    set(CORVALE_VST3_DIR .vst3)
    set(CORVALE_CLAP_DIR .clap)
    set(CORVALE_BIN_DIR .local/bin)
  else()
    set(CORVALE_LV2_DIR lib/lv2)
    set(CORVALE_VST3_DIR lib/vst3)
    set(CORVALE_CLAP_DIR lib/clap)
    set(CORVALE_BIN_DIR bin)
  endif()
" COMPONENT plugins)

foreach(plugin Corvale CorvaleMono)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/bin/${plugin}.lv2 DESTINATION \${CORVALE_LV2_DIR}
          USE_SOURCE_PERMISSIONS COMPONENT plugins)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/bin/${plugin}.vst3 DESTINATION \${CORVALE_VST3_DIR}
          USE_SOURCE_PERMISSIONS COMPONENT plugins)
  install(TARGETS ${plugin}-clap LIBRARY DESTINATION \${CORVALE_CLAP_DIR} COMPONENT plugins)
  install(TARGETS ${plugin}-jack RUNTIME DESTINATION \${CORVALE_BIN_DIR} COMPONENT plugins)
endforeach()

# Whatever installs after this keeps the prefix it was given.
install(CODE "set(CMAKE_INSTALL_PREFIX \"\${CORVALE_PREFIX_BEFORE}\")" COMPONENT plugins)

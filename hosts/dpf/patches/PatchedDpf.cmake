# The VST3 wrapper of Debian's DPF with our fixes (for Ardour 7.3 and for any host), applied
# when building to a copy in the build folder; /usr/share/dpf stays as Debian ships it.
#
# vst3-host-fixes.patch changes DistrhoPluginVST3.cpp in six places:
# - State through a host stream that moves fewer bytes a call than asked: the save went on from
#   its buffer's start after a partial write, and the load took a text ending exactly at the
#   end of a short read for a finished one (reading the stale byte after it).
# - A process call without frames applies its parameter changes and runs the plug-in for no
#   frames: DPF returned before reading them, so a host's flush or automation while the
#   transport stood was lost, and the glides took no step.
# - A normalised value that is not a number changes nothing: DPF's conversion read it as the
#   range's low end, so a host's NaN switched a switch off and put a stepped value at its
#   minimum, and left NaN as the host's copy of a continuous one.
# - A program change (a factory preset) hands its values to the host as parameter edits
#   instead of calling restartComponent(kParamValuesChanged) at once: Ardour 7.3 changes the
#   program with its process lock held and its restartComponent takes the same lock, so the
#   host froze.
# - A latency change is reported with the new value: DPF sent the hidden latency parameter's
#   previous value, which Ardour ignores as unchanged, so it kept the old latency until the
#   plug-in was activated again.
#
# The compiler finds DPF's other files through a folder of links that mirrors distrho/, so the
# patched file's relative includes resolve as they do in place. Nothing else of DPF is copied.

set(CORVALE_DPF_VST3_PATCH ${CMAKE_CURRENT_LIST_DIR}/vst3-host-fixes.patch)
set(_mirror ${CMAKE_BINARY_DIR}/dpf-patched/distrho)
set(_patched ${_mirror}/src/DistrhoPluginVST3.cpp)

file(MAKE_DIRECTORY ${_mirror}/src)
foreach(dir distrho distrho/src)
  file(GLOB _entries RELATIVE ${DPF_ROOT_DIR}/${dir} ${DPF_ROOT_DIR}/${dir}/*)
  foreach(entry IN LISTS _entries)
    if(dir STREQUAL "distrho" AND entry STREQUAL "src")
      continue()
    endif()
    if(dir STREQUAL "distrho/src" AND entry STREQUAL "DistrhoPluginVST3.cpp")
      continue()
    endif()
    file(CREATE_LINK ${DPF_ROOT_DIR}/${dir}/${entry} ${CMAKE_BINARY_DIR}/dpf-patched/${dir}/${entry} SYMBOLIC)
  endforeach()
endforeach()

# No fuzz: if Debian's DPF moves on, the build stops here rather than patching the wrong lines.
add_custom_command(
  OUTPUT ${_patched}
  COMMAND ${CORVALE_PATCH_PROGRAM} --quiet --fuzz=0 --no-backup-if-mismatch
          -o ${_patched} ${DPF_ROOT_DIR}/distrho/src/DistrhoPluginVST3.cpp ${CORVALE_DPF_VST3_PATCH}
  DEPENDS ${DPF_ROOT_DIR}/distrho/src/DistrhoPluginVST3.cpp ${CORVALE_DPF_VST3_PATCH}
  COMMENT "Patching DPF's VST3 wrapper"
  VERBATIM)
add_custom_target(corvale_dpf_vst3_patched DEPENDS ${_patched})

# Builds `TARGET` (a dpf_add_plugin VST3 target) from the patched wrapper.
function(corvale_use_patched_dpf_vst3 TARGET)
  get_target_property(_sources ${TARGET} SOURCES)
  list(TRANSFORM _sources REPLACE "^${DPF_ROOT_DIR}/distrho/DistrhoPluginMain.cpp$"
       "${CMAKE_BINARY_DIR}/dpf-patched/distrho/DistrhoPluginMain.cpp")
  set_property(TARGET ${TARGET} PROPERTY SOURCES ${_sources})
  add_dependencies(${TARGET} corvale_dpf_vst3_patched)
  # The main file includes the patched wrapper: rebuild it when the patch changes.
  set_property(SOURCE ${CMAKE_BINARY_DIR}/dpf-patched/distrho/DistrhoPluginMain.cpp
               TARGET_DIRECTORY ${TARGET} APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/dpf-patched/distrho/src/DistrhoPluginVST3.cpp)
endfunction()

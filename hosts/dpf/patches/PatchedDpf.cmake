# DPF's LV2, VST3 and CLAP wrappers and its JACK standalone with our fixes (for Ardour 7.3 and
# for any host), applied
# when building to copies in the build folder; /usr/share/dpf stays as Debian ships it.
#
# vst3-host-fixes.patch changes DistrhoPluginVST3.cpp in seven places:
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
#   host froze. Every value of the program is handed over, also one the controller's copy
#   already holds: Ardour 7.3 passes its own changes to the controller lazily, so that copy
#   can be stale while the processor runs another value.
# - A latency change is reported with the new value: DPF sent the hidden latency parameter's
#   previous value, which Ardour ignores as unchanged, so it kept the old latency until the
#   plug-in was activated again.
# - A continuous value's text is the editor's, with its unit ("-7.3 dB", from DpfParameters.h):
#   DPF printed "-7.300000", and hosts such as Ardour show no unit beside it.
#
# lv2-host-fixes.patch (DistrhoPluginLV2.cpp) and clap-host-fixes.patch (DistrhoPluginCLAP.cpp)
# each run the plug-in for no frames when the host does: DPF skipped the call, so the glides took
# no step in a block that hosts count as one. The CLAP patch also makes the host's reset a new
# stream (DPF's did nothing) and takes a maximum block of one frame without DPF's complaint.
#
# The LV2 patch and lv2export-host-fixes.patch (DistrhoPluginLV2export.cpp, which writes the
# TTL) make the options and worker features optional and the event ports connection-optional:
# offline hosts that offer none of them (ffmpeg's lv2 filter, lv2apply) refused the plug-in.
# The rate comes with instantiation, a block length is assumed when the host names none, and
# the event ports, which only the editor talks through, are read and written when connected.
#
# jack-host-fixes.patch (DistrhoPluginJACK.cpp) reports the plug-in's delay to JACK: a latency
# callback adds it to the ports' capture and playback ranges, and a change of it asks JACK to
# recompute them. DPF reported nothing, so JACK recorders behind the standalone were off by it.
#
# The compiler finds DPF's other files through a folder of links that mirrors distrho/, so the
# patched files' relative includes resolve as they do in place. Nothing else of DPF is copied.

set(_mirror ${CMAKE_BINARY_DIR}/dpf-patched/distrho)
set(CORVALE_DPF_PATCHED_DIR ${_mirror})
set(_wrappers VST3 LV2 LV2export CLAP JACK)

file(MAKE_DIRECTORY ${_mirror}/src)
foreach(dir distrho distrho/src)
  file(GLOB _entries RELATIVE ${DPF_ROOT_DIR}/${dir} ${DPF_ROOT_DIR}/${dir}/*)
  foreach(entry IN LISTS _entries)
    if(dir STREQUAL "distrho" AND entry STREQUAL "src")
      continue()
    endif()
    if(dir STREQUAL "distrho/src" AND entry MATCHES "^DistrhoPlugin(VST3|LV2|LV2export|CLAP|JACK)\\.cpp$")
      continue()
    endif()
    file(CREATE_LINK ${DPF_ROOT_DIR}/${dir}/${entry} ${CMAKE_BINARY_DIR}/dpf-patched/${dir}/${entry} SYMBOLIC)
  endforeach()
endforeach()

# DPF's window library beside it, for the wrappers' includes that climb out of distrho/.
file(CREATE_LINK ${DPF_ROOT_DIR}/dgl ${CMAKE_BINARY_DIR}/dpf-patched/dgl SYMBOLIC)

# No fuzz: if Debian's DPF moves on, the build stops here rather than patching the wrong lines.
set(CORVALE_DPF_PATCHED_FILES)
foreach(wrapper IN LISTS _wrappers)
  string(TOLOWER ${wrapper} _name)
  set(_source ${DPF_ROOT_DIR}/distrho/src/DistrhoPlugin${wrapper}.cpp)
  set(_patch ${CMAKE_CURRENT_LIST_DIR}/${_name}-host-fixes.patch)
  set(_patched ${_mirror}/src/DistrhoPlugin${wrapper}.cpp)
  # A build folder configured when this wrapper was still linked holds a link in its place;
  # patch would write through it into Debian's file.
  if(IS_SYMLINK ${_patched})
    file(REMOVE ${_patched})
  endif()
  add_custom_command(
    OUTPUT ${_patched}
    COMMAND ${CORVALE_PATCH_PROGRAM} --quiet --fuzz=0 --no-backup-if-mismatch -o ${_patched} ${_source} ${_patch}
    DEPENDS ${_source} ${_patch}
    COMMENT "Patching DPF's ${wrapper} wrapper"
    VERBATIM)
  list(APPEND CORVALE_DPF_PATCHED_FILES ${_patched})
endforeach()
add_custom_target(corvale_dpf_patched DEPENDS ${CORVALE_DPF_PATCHED_FILES})

# clap-realtime.patch, on top of clap-host-fixes.patch: the queue that carries the editor's
# gestures and values to the processing call is guarded by an atomic flag the processing call
# only tries and gives back with a store. DPF guarded it with a priority-inheriting pthread
# mutex, which every process call tried and unlocked; the unlock enters the kernel whenever the
# editor's thread waits on the lock, a system call inside the processing call (the real-time
# stage reports the unlock).
add_custom_command(OUTPUT ${_mirror}/src/DistrhoPluginCLAP.cpp APPEND
  COMMAND ${CORVALE_PATCH_PROGRAM} --quiet --fuzz=0 --no-backup-if-mismatch ${_mirror}/src/DistrhoPluginCLAP.cpp
          ${CMAKE_CURRENT_LIST_DIR}/clap-realtime.patch
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/clap-realtime.patch)

# Builds `TARGET` (a dpf_add_plugin LV2, VST3 or JACK target) from the patched wrappers.
function(corvale_use_patched_dpf TARGET)
  get_target_property(_sources ${TARGET} SOURCES)
  list(TRANSFORM _sources REPLACE "^${DPF_ROOT_DIR}/distrho/DistrhoPluginMain.cpp$" "${CORVALE_DPF_PATCHED_DIR}/DistrhoPluginMain.cpp")
  set_property(TARGET ${TARGET} PROPERTY SOURCES ${_sources})
  corvale_depend_on_patched_dpf(${TARGET} ${CORVALE_DPF_PATCHED_DIR}/DistrhoPluginMain.cpp)
endfunction()

# `SOURCE` of `TARGET` includes the patched wrappers: patch first, and rebuild it when a patch
# changes.
function(corvale_depend_on_patched_dpf TARGET SOURCE)
  add_dependencies(${TARGET} corvale_dpf_patched)
  set_property(SOURCE ${SOURCE} TARGET_DIRECTORY ${TARGET} APPEND PROPERTY OBJECT_DEPENDS ${CORVALE_DPF_PATCHED_FILES})
endfunction()

# Measures the plug-in afresh and puts the figures docs/sound.md shows into docs/sound/.
# Run through the build: cmake --build build --target docs-sound
# Expects CORVALE (the tool), WORK (a scratch folder) and DEST (docs/sound).
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CORVALE}" analyze --out-dir "${WORK}" --quiet RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "corvale analyze failed: ${status}")
endif()
file(MAKE_DIRECTORY "${DEST}")
foreach(figure response-highpass response-lowpass response-colouring harmonics-gain-20dB harmonics-gain-40dB
               thd-gain-20dB transfer aliasing-7k aliasing-sweep latency)
  file(COPY_FILE "${WORK}/${figure}.png" "${DEST}/${figure}.png")
endforeach()

# Draws every bitmap afresh into OUT_DIR and requires each to equal the committed one byte for
# byte: the generator and the editor's layout it reads describe the art that ships.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${ART} --fonts ${FONTS} --out ${OUT_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "corvale_art failed: ${result}")
endif()
file(GLOB committed RELATIVE ${IMG_DIR} ${IMG_DIR}/*.png)
foreach(name ${committed})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${IMG_DIR}/${name} ${OUT_DIR}/${name}
                  RESULT_VARIABLE differs)
  if(differs)
    message(SEND_ERROR "${name}: the generator no longer draws the committed bitmap")
  endif()
endforeach()

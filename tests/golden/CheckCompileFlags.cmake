# Checks, in the build tree's compile_commands.json, that the golden comparison compares what
# it claims to: every object of the -O0 core and the -O0 renderer is compiled with -O0 as the
# last optimisation option, every object of the release core and renderer with the build
# type's level (-O3 in a Release tree), and all of them with contraction off and without
# fast-math or code generation tied to the build host.
#
#   cmake -DCOMPILE_COMMANDS=.../compile_commands.json -DRELEASE_LEVEL=-O3 -DREQUIRE_O3=1
#         -P CheckCompileFlags.cmake

if(RELEASE_LEVEL STREQUAL "" OR RELEASE_LEVEL STREQUAL "-O0")
  message("GOLDEN-SKIP: this build is not optimised (${RELEASE_LEVEL})")
  return()
endif()
if(REQUIRE_O3 AND NOT RELEASE_LEVEL STREQUAL "-O3")
  message(FATAL_ERROR "a Release tree must build the core at -O3; its flags give ${RELEASE_LEVEL}")
endif()
if(NOT EXISTS "${COMPILE_COMMANDS}")
  message(FATAL_ERROR "${COMPILE_COMMANDS} is missing: the tree must be configured with CMAKE_EXPORT_COMPILE_COMMANDS")
endif()

file(READ "${COMPILE_COMMANDS}" json)
string(JSON entry_count LENGTH "${json}")

# target directory -> expected last -O option
set(targets corvale_core corvale_core_O0 corvale_golden corvale_golden_O0)
set(expect_corvale_core "${RELEASE_LEVEL}")
set(expect_corvale_golden "${RELEASE_LEVEL}")
set(expect_corvale_core_O0 "-O0")
set(expect_corvale_golden_O0 "-O0")
foreach(target IN LISTS targets)
  set(count_${target} 0)
  set(sources_${target} "")
endforeach()

set(problems "")
math(EXPR last "${entry_count} - 1")
foreach(i RANGE ${last})
  string(JSON command ERROR_VARIABLE no_command GET "${json}" ${i} command)
  if(no_command)
    # The "arguments" form: a JSON array of the words.
    string(JSON word_count LENGTH "${json}" ${i} arguments)
    set(words "")
    math(EXPR last_word "${word_count} - 1")
    foreach(w RANGE ${last_word})
      string(JSON word GET "${json}" ${i} arguments ${w})
      list(APPEND words "${word}")
    endforeach()
  else()
    separate_arguments(words UNIX_COMMAND "${command}")
  endif()
  string(JSON file GET "${json}" ${i} file)

  set(target "")
  foreach(candidate IN LISTS targets)
    if(words MATCHES "CMakeFiles/${candidate}\\.dir/")
      set(target ${candidate})
    endif()
  endforeach()
  # The release core is the plug-in on its API base plus the neutral library beneath it.
  if(words MATCHES "CMakeFiles/corvale_neutral\\.dir/")
    set(target corvale_core)
  endif()
  if(target STREQUAL "")
    continue()
  endif()
  math(EXPR count_${target} "${count_${target}} + 1")
  get_filename_component(name "${file}" NAME)
  list(APPEND sources_${target} "${name}")

  set(level "")
  set(contract_off FALSE)
  foreach(word IN LISTS words)
    if(word MATCHES "^-O")
      set(level "${word}")
    elseif(word STREQUAL "-ffp-contract=off")
      set(contract_off TRUE)
    elseif(word MATCHES "^-ffp-contract=")
      set(contract_off FALSE)
    elseif(word MATCHES "^(-ffast-math|-Ofast|-march=native|-mtune=native|-funsafe-math-optimizations|-fassociative-math|-mfma)$")
      string(APPEND problems "  ${target}: ${name} is compiled with ${word}\n")
    endif()
  endforeach()
  if(NOT level STREQUAL "${expect_${target}}")
    string(APPEND problems "  ${target}: ${name} ends on '${level}', expected ${expect_${target}}\n")
  endif()
  if(NOT contract_off)
    string(APPEND problems "  ${target}: ${name} is not compiled with -ffp-contract=off last\n")
  endif()
endforeach()

foreach(target IN LISTS targets)
  if(count_${target} EQUAL 0)
    string(APPEND problems "  ${target}: no compile command found\n")
  endif()
endforeach()
# Both cores must be built from the same sources, or the comparison covers only part of one.
list(SORT sources_corvale_core)
list(SORT sources_corvale_core_O0)
if(NOT sources_corvale_core STREQUAL sources_corvale_core_O0)
  string(APPEND problems "  the two cores differ in sources: [${sources_corvale_core}] vs [${sources_corvale_core_O0}]\n")
endif()

if(problems)
  message(FATAL_ERROR "compile commands do not match the golden comparison's premise:\n${problems}")
endif()
message(STATUS "compile flags: ${count_corvale_core} core objects and the renderer at ${RELEASE_LEVEL}, "
               "${count_corvale_core_O0} core objects and the renderer at -O0; all with -ffp-contract=off")

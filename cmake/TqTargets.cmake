# Target helpers shared by every folder. Sources are gathered by glob so that a
# new class needs only its .h/.cpp pair.

set(TQ_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# tq_sources(OUT dir...): every .cpp directly in the given folders.
function(tq_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# tq_library(NAME DIRS dir... LINKS lib...): a shared library from folders.
function(tq_library name)
  cmake_parse_arguments(A "" "" "DIRS;LINKS" ${ARGN})
  tq_sources(srcs ${A_DIRS})
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// This library has no classes yet.\n")
    set(srcs ${stub})
  endif()
  add_library(${name} SHARED ${srcs})
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_LINKS})
endfunction()

# tq_bundle(NAME EXT ext DIR dir INFO info.plist LINKS lib... [OUTPUT_DIR dir]):
# a loadable bundle Name.ext/Contents/{Info.plist,Linux/Name.so,Resources/}.
function(tq_bundle name)
  cmake_parse_arguments(A "" "EXT;DIR;INFO;OUTPUT_DIR;RESOURCES" "LINKS;SOURCES" ${ARGN})
  if(NOT A_OUTPUT_DIR)
    set(A_OUTPUT_DIR ${TQ_PLUGINS_DIR})
  endif()
  set(srcs ${A_SOURCES})
  if(A_DIR)
    tq_sources(found ${A_DIR})
    list(APPEND srcs ${found})
  endif()
  set(contents ${A_OUTPUT_DIR}/${name}.${A_EXT}/Contents)
  add_library(${name}_bundle MODULE ${srcs})
  target_compile_options(${name}_bundle PRIVATE ${TQ_WARNINGS})
  target_link_libraries(${name}_bundle PRIVATE ${A_LINKS})
  set_target_properties(${name}_bundle PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${contents}/Linux)
  if(A_INFO)
    configure_file(${A_INFO} ${contents}/Info.plist COPYONLY)
  endif()
  file(MAKE_DIRECTORY ${contents}/Resources)
  if(A_RESOURCES)
    file(COPY ${A_RESOURCES}/ DESTINATION ${contents}/Resources)
  endif()
endfunction()

# tq_test(NAME DIRS dir... LINKS lib...): one GoogleTest program per test folder.
function(tq_test name)
  cmake_parse_arguments(A "" "" "DIRS;LINKS;SOURCES" ${ARGN})
  tq_sources(srcs ${A_DIRS})
  list(APPEND srcs ${A_SOURCES})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  target_compile_definitions(${name} PRIVATE TQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TQ_STAGE_DIR="${TQ_STAGE}")
  target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gmock GTest::gtest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# tq_bench(NAME SOURCES src... LINKS lib...)
function(tq_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# tq_fuzzer(NAME SOURCES src... LINKS lib...): a libFuzzer target; the test
# command runs each one briefly.
function(tq_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

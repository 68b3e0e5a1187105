# Target helpers shared by every folder. Sources are gathered by glob so that a
# new class needs only its .h/.cpp pair.
#
# Each layer folder is one target (tq_layer) that links only the layers below
# it. A folder that is a library of its own builds that shared library; the
# folders of a larger library are static PIC archives whose objects that
# library gathers (tq_library). Tests, benchmarks, fuzz targets and bundles
# are leaves (tq_leaf): they link the layers they use, and a layer archive
# stands in for its library only where nothing else they link holds it.
# Every target records its folder and links in the layer map
# (build/layers.txt), which scripts/check_layers.py checks against the layer
# table of docs/ARCHITECTURE.md.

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

# tq_strict(TARGET): a shared object whose every symbol resolves at its own
# link. Clang leaves the sanitizer runtime to the executable, so fuzz builds
# cannot ask for it.
function(tq_strict target)
  if(NOT TQ_FUZZ)
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
endfunction()

function(tq_stub out name)
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// This layer has no classes yet.\n")
  endif()
  set(${out} ${stub} PARENT_SCOPE)
endfunction()

macro(tq_get var key)
  get_property(${var} GLOBAL PROPERTY TQ_${key})
endmacro()

# tq_gather(OUT KEY item...): the property TQ_KEY_item of every item, once each.
function(tq_gather out key)
  set(result ${${out}})
  foreach(item IN LISTS ARGN)
    tq_get(value ${key}_${item})
    list(APPEND result ${value})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tq_resolve(OUT SHARED|LEAF item...): link items as a library (SHARED) or a
# leaf sees them. A shared object takes a layer archive's library, never the
# archive; a leaf takes the whole archive unless one of its shared links
# already holds that library, which would give the process two copies.
function(tq_resolve out context)
  set(held)
  tq_gather(held HOLDS ${ARGN})
  # Archives that another listed archive stands on come whole with it;
  # naming them again would put their objects into the link twice.
  set(covered)
  foreach(item IN LISTS ARGN)
    tq_get(closure CLOSURE_${item})
    list(REMOVE_ITEM closure ${item})
    list(APPEND covered ${closure})
  endforeach()
  set(result)
  foreach(item IN LISTS ARGN)
    tq_get(static STATIC_${item})
    tq_get(library LIBRARY_${item})
    if(NOT static)
      list(APPEND result ${item})
      continue()
    endif()
    set(shared FALSE)
    if(context STREQUAL SHARED)
      set(shared TRUE)
    endif()
    tq_get(closure CLOSURE_${item})
    foreach(layer IN LISTS closure)
      tq_get(lib LIBRARY_${layer})
      if(lib IN_LIST held)
        set(shared TRUE)
      endif()
    endforeach()
    if(shared)
      list(APPEND result ${library})
    elseif(NOT item IN_LIST covered)
      list(APPEND result "$<LINK_LIBRARY:WHOLE_ARCHIVE,${item}>")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tq_folders(OUT item...): the layer folders that link items stand for.
function(tq_folders out)
  set(result)
  foreach(item IN LISTS ARGN)
    tq_get(folder FOLDER_${item})
    tq_get(layers LAYERS_${item})
    if(folder)
      list(APPEND result ${folder})
    endif()
    foreach(layer IN LISTS layers)
      tq_get(f FOLDER_${layer})
      list(APPEND result ${f})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sorts link items into layers (targets of tq_layer or tq_library) and others.
macro(tq_split_links items)
  set(layer_links)
  set(other_links)
  foreach(item IN LISTS ${items})
    tq_get(known LIBRARY_${item})
    if(known)
      list(APPEND layer_links ${item})
    else()
      list(APPEND other_links ${item})
    endif()
  endforeach()
endmacro()

function(tq_record kind target sources links)
  tq_folders(folders ${links})
  list(JOIN sources " " s)
  list(JOIN folders " " f)
  set_property(GLOBAL APPEND PROPERTY TQ_MAP "${kind}\t${target}\t${s}\t${f}")
endfunction()

# tq_layer(NAME FOLDER dir [LIBRARY lib] [EXCLUDE file...] LINKS item...): the
# target of one layer folder; LIBRARY names the shared library that gathers it.
function(tq_layer name)
  cmake_parse_arguments(A "" "FOLDER;LIBRARY" "LINKS;EXCLUDE" ${ARGN})
  tq_sources(srcs ${A_FOLDER})
  foreach(file IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${A_FOLDER}/${file})
  endforeach()
  if(NOT srcs)
    tq_stub(srcs ${name})
  endif()
  tq_split_links(A_LINKS)
  set_property(GLOBAL PROPERTY TQ_FOLDER_${name} ${A_FOLDER})
  set_property(GLOBAL PROPERTY TQ_TARGET_OF_${A_FOLDER} ${name})
  set_property(GLOBAL PROPERTY TQ_LAYER_LINKS_${name} ${layer_links})
  set_property(GLOBAL PROPERTY TQ_OTHER_LINKS_${name} ${other_links})
  if(A_LIBRARY)
    add_library(${name} STATIC ${srcs})
    set(closure ${name})
    tq_gather(closure CLOSURE ${layer_links})
    set_property(GLOBAL PROPERTY TQ_STATIC_${name} TRUE)
    set_property(GLOBAL PROPERTY TQ_LIBRARY_${name} ${A_LIBRARY})
    set_property(GLOBAL PROPERTY TQ_CLOSURE_${name} ${closure})
    tq_resolve(links LEAF ${layer_links})
  else()
    add_library(${name} SHARED ${srcs})
    tq_strict(${name})
    set_property(GLOBAL PROPERTY TQ_LIBRARY_${name} ${name})
    tq_resolve(links SHARED ${layer_links})
    set(holds)
    tq_gather(holds HOLDS ${links})
    set_property(GLOBAL PROPERTY TQ_HOLDS_${name} ${holds})
  endif()
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  target_link_libraries(${name} PUBLIC ${links} ${other_links})
  tq_record(layer ${name} "${A_FOLDER}" "${layer_links}")
endfunction()

# tq_library(NAME LAYERS layer...): a shared library of the objects of its
# layers, linking what those layers link outside it.
function(tq_library name)
  cmake_parse_arguments(A "" "" "LAYERS" ${ARGN})
  set(objects)
  set(below)
  set(others)
  foreach(layer IN LISTS A_LAYERS)
    list(APPEND objects $<TARGET_OBJECTS:${layer}>)
    tq_get(l LAYER_LINKS_${layer})
    tq_get(o OTHER_LINKS_${layer})
    foreach(item IN LISTS l)
      tq_get(lib LIBRARY_${item})
      if(NOT lib STREQUAL name)
        list(APPEND below ${item})
      endif()
    endforeach()
    list(APPEND others ${o})
  endforeach()
  tq_resolve(links SHARED ${below})
  list(REMOVE_DUPLICATES others)
  add_library(${name} SHARED ${objects})
  tq_strict(${name})
  target_link_libraries(${name} PUBLIC ${links} ${others})
  set(holds ${name})
  tq_gather(holds HOLDS ${links})
  set_property(GLOBAL PROPERTY TQ_LIBRARY_${name} ${name})
  set_property(GLOBAL PROPERTY TQ_HOLDS_${name} ${holds})
  set_property(GLOBAL PROPERTY TQ_LAYERS_${name} ${A_LAYERS})
endfunction()

# tq_leaf(TARGET SOURCES path... LINKS item...): links a test, benchmark, fuzz
# target or bundle; SOURCES (folders or files) are what the layer check reads.
function(tq_leaf target)
  cmake_parse_arguments(A "" "KIND" "SOURCES;LINKS" ${ARGN})
  if(NOT A_KIND)
    set(A_KIND leaf)
  endif()
  tq_split_links(A_LINKS)
  tq_resolve(links LEAF ${layer_links})
  target_link_libraries(${target} PRIVATE ${links} ${other_links})
  set(relative)
  foreach(path IN LISTS A_SOURCES)
    file(RELATIVE_PATH r ${CMAKE_SOURCE_DIR} ${path})
    list(APPEND relative ${r})
  endforeach()
  tq_record(${A_KIND} ${target} "${relative}" "${layer_links}")
endfunction()

# tq_included_layers(OUT file...): the layer targets of the folders whose
# headers (or test helpers) the files include.
function(tq_included_layers out)
  set(result)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"(.*)/[^/]*\".*" "\\1" folder "${line}")
      # The helpers under tests/<folder> stand for the layer they help test.
      string(REGEX REPLACE "^tests/" "" folder "${folder}")
      tq_get(target TARGET_OF_${folder})
      if(target)
        list(APPEND result ${target})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Writes the layer map for scripts/check_layers.py.
function(tq_write_layer_map)
  get_property(map GLOBAL PROPERTY TQ_MAP)
  list(JOIN map "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${text}\n" @ONLY)
endfunction()

# tq_bundle(NAME EXT ext DIR dir INFO info.plist LINKS lib... [OUTPUT_DIR dir]
# [COMPANION]): a loadable bundle Name.ext/Contents/{Info.plist,Linux/Name.so,
# Resources/}. A bundle built from a folder is a layer of its own; one of
# listed sources is a leaf. The program's companion is named after the
# program's bundle (<stage>.patch) in its built-in plug-ins folder.
function(tq_bundle name)
  cmake_parse_arguments(A "COMPANION" "EXT;DIR;INFO;OUTPUT_DIR;RESOURCES" "LINKS;SOURCES" ${ARGN})
  if(NOT A_OUTPUT_DIR)
    set(A_OUTPUT_DIR ${TQ_PLUGINS_DIR})
  endif()
  set(folder ${name}.${A_EXT})
  if(A_COMPANION)
    get_filename_component(stage ${TQ_STAGE} NAME)
    set(folder ${stage}.${A_EXT})
  endif()
  set(srcs ${A_SOURCES})
  set(kind leaf)
  set(read ${A_SOURCES})
  if(A_DIR)
    tq_sources(found ${A_DIR})
    list(APPEND srcs ${found})
    set(kind plugin)
    set(read ${CMAKE_SOURCE_DIR}/${A_DIR})
  endif()
  set(contents ${A_OUTPUT_DIR}/${folder}/Contents)
  add_library(${name}_bundle MODULE ${srcs})
  target_compile_options(${name}_bundle PRIVATE ${TQ_WARNINGS})
  tq_strict(${name}_bundle)
  tq_leaf(${name}_bundle KIND ${kind} SOURCES ${read} LINKS ${A_LINKS})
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
  # The program's own plug-ins and companion are installed with it
  # (TqInstall.cmake).
  if(A_COMPANION)
    set_property(GLOBAL PROPERTY TQ_PROGRAM_COMPANION ${name})
  elseif(A_OUTPUT_DIR STREQUAL TQ_PLUGINS_DIR)
    set_property(GLOBAL APPEND PROPERTY TQ_PROGRAM_PLUGINS ${name}.${A_EXT})
  endif()
endfunction()

# tq_test(NAME DIRS dir... LINKS lib... [WIDGETS]): one GoogleTest program per
# test folder; WIDGETS gives it the Qt application that widgets need.
function(tq_test name)
  cmake_parse_arguments(A "WIDGETS" "" "DIRS;LINKS;SOURCES" ${ARGN})
  tq_sources(srcs ${A_DIRS})
  list(APPEND srcs ${A_SOURCES})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  target_compile_definitions(${name} PRIVATE TQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TQ_STAGE_DIR="${TQ_STAGE}")
  set(read)
  foreach(dir IN LISTS A_DIRS)
    list(APPEND read ${CMAKE_SOURCE_DIR}/${dir})
  endforeach()
  tq_leaf(${name} SOURCES ${read} ${A_SOURCES} LINKS ${A_LINKS} GTest::gmock GTest::gtest)
  if(A_WIDGETS)
    target_compile_definitions(${name} PRIVATE TQ_TEST_WIDGETS)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# tq_bench(NAME SOURCES src... [LINKS lib...]): links the layers the source
# includes, and LINKS besides.
function(tq_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  tq_included_layers(used ${A_SOURCES})
  tq_leaf(${name} SOURCES ${A_SOURCES} LINKS ${used} ${A_LINKS}
    benchmark::benchmark benchmark::benchmark_main)
endfunction()

# tq_fuzzer(NAME SOURCES src... [LINKS lib...]): a libFuzzer target linking the
# layers the source includes, and LINKS besides; the test command runs each
# one briefly.
function(tq_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  tq_included_layers(used ${A_SOURCES})
  tq_leaf(${name} SOURCES ${A_SOURCES} LINKS ${used} ${A_LINKS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# The engine's floors, each a library of its own that may use only the floors below it:
#   platform <- core <- formats <- datasets <- analyses (with utilities) <- program (shell/)
# and above them the user interface (every <subsystem>/ui/ folder) and the programs. Sources are
# globbed, so a file joins its floor by the folder it lives in. kolm_check_layers() refuses, when
# the build is configured, a source that includes a header of a floor above its own.

set(KOLM_FLOORS core formats datasets analyses program)
set(KOLM_FLOOR_core_DIRS core)
set(KOLM_FLOOR_formats_DIRS formats)
set(KOLM_FLOOR_datasets_DIRS datasets)
set(KOLM_FLOOR_analyses_DIRS analyses utilities)
set(KOLM_FLOOR_program_DIRS shell)
# The folders each floor's sources may include from (its own and those below).
set(KOLM_ALLOWED_core platform core)
set(KOLM_ALLOWED_formats ${KOLM_ALLOWED_core} formats)
set(KOLM_ALLOWED_datasets ${KOLM_ALLOWED_formats} datasets)
set(KOLM_ALLOWED_analyses ${KOLM_ALLOWED_datasets} analyses utilities)
set(KOLM_ALLOWED_program ${KOLM_ALLOWED_analyses} shell)

function(kolm_floor_sources floor out)
  set(srcs)
  foreach(dir ${KOLM_FLOOR_${floor}_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND srcs ${found})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Fails the configuration when a file includes "<folder>/..." of a folder outside allowed.
function(kolm_check_includes files allowed)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" folder "${line}")
      list(FIND allowed ${folder} at)
      if(at EQUAL -1 OR line MATCHES "^#include \"platform/qt/")
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${rel}: ${line} reaches a floor above its own (allowed: ${allowed})")
      endif()
    endforeach()
  endforeach()
endfunction()

function(kolm_engine_library)
  set(below kolm_platform)
  foreach(floor ${KOLM_FLOORS})
    kolm_floor_sources(${floor} srcs)
    kolm_check_includes("${srcs}" "${KOLM_ALLOWED_${floor}}")
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    add_library(kolm_${floor} STATIC ${srcs})
    target_include_directories(kolm_${floor} PUBLIC ${PROJECT_SOURCE_DIR})
    # No Qt include path reaches the engine.
    target_link_libraries(kolm_${floor} PUBLIC ${below})
    set(below kolm_${floor})
  endforeach()
  # The data-set floor reads and writes other statistical programs' files through ReadStat.
  target_include_directories(kolm_datasets PRIVATE ${READSTAT_INCLUDE_DIR})
  target_link_libraries(kolm_datasets PUBLIC ${READSTAT_LIBRARY})
  # Everything without a window: kolmbatch, the tests, the benchmarks and the fuzz targets.
  add_library(kolm_engine INTERFACE)
  target_link_libraries(kolm_engine INTERFACE kolm_program)
endfunction()

function(kolm_ui_library)
  set(srcs)
  foreach(dir shell datasets analyses utilities)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/ui/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/ui/*.h)
    list(APPEND srcs ${found})
  endforeach()
  add_library(kolm_ui STATIC ${srcs})
  target_include_directories(kolm_ui PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(kolm_ui PUBLIC kolm_engine kolm_platform_qt Qt6::Widgets Qt6::PrintSupport)
endfunction()
# kolm_test(<name> <sources...> [LIBS <libs...>]): one GoogleTest executable registered with CTest.
function(kolm_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE kolm_test_support ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(TARGET program_folder)
    add_dependencies(${name} program_folder)
  endif()
  target_compile_definitions(${name} PRIVATE KOLM_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
                                             KOLM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KOLM_BIN_DIR="${KOLM_BIN_DIR}")
  gtest_discover_tests(${name} PROPERTIES ENVIRONMENT "KOLM_BIN_DIR=${KOLM_BIN_DIR}" DISCOVERY_TIMEOUT 60
                       DISCOVERY_MODE PRE_TEST)
endfunction()

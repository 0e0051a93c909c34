# Source collection for the two layered libraries. Sources are globbed so that a new file joins its
# layer by where it lives: <subsystem>/*.cpp is engine code, <subsystem>/ui/*.cpp is user interface.

set(KOLM_SUBSYSTEMS shell datasets analyses utilities)

function(kolm_engine_library)
  set(srcs)
  foreach(dir ${KOLM_SUBSYSTEMS})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  add_library(kolm_engine STATIC ${srcs})
  target_include_directories(kolm_engine PUBLIC ${PROJECT_SOURCE_DIR})
  # The engine links the Qt-free platform ports only; no Qt include path reaches it.
  target_link_libraries(kolm_engine PUBLIC kolm_platform)
endfunction()

function(kolm_ui_library)
  set(srcs)
  foreach(dir ${KOLM_SUBSYSTEMS})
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

# qm_add_gtest(<target> LABEL <label> SOURCES <files...> LIBS <libs...>
#              [ENVIRONMENT <VAR=value...>])
# One GoogleTest executable per library; every test case becomes a CTest test.
# ENVIRONMENT is set for every test case (GUI tests pass QT_QPA_PLATFORM=offscreen).
function(qm_add_gtest target)
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qm::testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QM_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${ARG_ENVIRONMENT}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

include(QmResources)
include(QmVersionInfo)

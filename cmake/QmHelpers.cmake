# Precompiled headers keep a cold build short (a 2-core machine builds the
# whole tree in CI): most of a test's or a window's compile time is spent in
# GoogleTest's and Qt's headers, parsed once per target this way. Only system
# headers go in, so no source depends on what the precompiled header brings.
option(QM_PCH "Precompile the common system headers of large targets" ON)
set(QM_PCH_STANDARD <algorithm> <functional> <map> <memory> <string> <vector>)
set(QM_PCH_QT <QtCore/QObject> <QtCore/QString> <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>)

# qm_precompile(<target> [QT] [HEADERS <headers...>]): the standard headers,
# with QT Qt's core, GUI and widget headers, and any further HEADERS.
function(qm_precompile target)
  if(NOT QM_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "HEADERS" ${ARGN})
  set(headers ${QM_PCH_STANDARD} ${ARG_HEADERS})
  if(ARG_QT)
    list(APPEND headers ${QM_PCH_QT})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Code that comes from a precompiled header loses its system-header status
  # in GCC 12, so the compiler's known false alarms about libstdc++'s own
  # string copies (inlined into our code) would become errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()

# qm_add_gtest(<target> LABEL <label> SOURCES <files...> LIBS <libs...>
#              [ENVIRONMENT <VAR=value...>] [QT] [PCH <headers...>])
# One GoogleTest executable per library; every test case becomes a CTest test.
# ENVIRONMENT is set for every test case (GUI tests pass QT_QPA_PLATFORM=offscreen).
# GoogleTest and the standard headers are precompiled; QT adds Qt's headers
# and PCH further system headers.
function(qm_add_gtest target)
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "LABEL" "SOURCES;LIBS;ENVIRONMENT;PCH" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qm::testsupport GTest::gtest GTest::gtest_main)
  set(pch_qt)
  if(ARG_QT)
    set(pch_qt QT)
  endif()
  qm_precompile(${target} ${pch_qt} HEADERS <gtest/gtest.h> ${ARG_PCH})
  # Test code is mostly assertion macros, which take the optimiser long and
  # gain little from it; the libraries under test keep their own level.
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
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

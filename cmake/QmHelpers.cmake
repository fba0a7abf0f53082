# Precompiled headers keep a cold build short (a 2-core machine builds the
# whole tree in CI): most of a test's or a window's compile time is spent in
# GoogleTest's and Qt's headers, parsed once per target this way. Only system
# headers go in, so no source depends on what the precompiled header brings.
option(QM_PCH "Precompile the common system headers of large targets" ON)
set(QM_PCH_STANDARD <algorithm> <functional> <map> <memory> <string> <vector>)
set(QM_PCH_QT <QtCore/QObject> <QtCore/QString> <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>)

# Code that comes from a precompiled header loses its system-header status in
# GCC 12, so the compiler's known false alarms about libstdc++'s own string
# copies (inlined into our code) would become errors.
function(qm_pch_quiet_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()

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
  qm_pch_quiet_warnings(${target})
endfunction()

# The test programs share two precompiled headers instead of making one each
# (several seconds of a cold build per program): GoogleTest's with the
# standard headers, and the same with Qt's for the windowed tests. Each is
# made by a small holder program compiled as a test is, with no definitions of
# its own: GCC takes a precompiled header only where the flags and the macros
# it was made with are the same, and a test's own definitions (its data
# folder, peers' paths) appear in none of these headers.
set(QM_PCH_TEST_STANDARD <cstdlib> <cstring> <filesystem> <fstream> <thread>)
set(QM_PCH_TEST_QT <QtCore/QCoreApplication> <QtCore/QTimer> <QtGui/QKeyEvent> <QtGui/QMouseEvent>
  <QtWidgets/QApplication>)
# qm_test_pch_holder(<plain|qt>): the holder program of one kind, made when a
# test first asks for it, in that test's folder (so that no other target's
# flags change).
function(qm_test_pch_holder kind)
  set(holder qm_test_pch_${kind})
  if(TARGET ${holder})
    return()
  endif()
  set(holder_source ${CMAKE_BINARY_DIR}/qm_test_pch_holder.cpp)
  file(CONFIGURE OUTPUT ${holder_source} CONTENT "int main() { return 0; }\n")
  add_executable(${holder} ${holder_source})
  target_link_libraries(${holder} PRIVATE GTest::gtest)
  set(pch_qt)
  set(headers <gtest/gtest.h> ${QM_PCH_TEST_STANDARD})
  if(kind STREQUAL "qt")
    if(NOT TARGET Qt6::Widgets)
      find_package(Qt6 REQUIRED COMPONENTS Widgets)
    endif()
    target_link_libraries(${holder} PRIVATE Qt6::Widgets)
    set(pch_qt QT)
    list(APPEND headers ${QM_PCH_TEST_QT})
  endif()
  qm_precompile(${holder} ${pch_qt} HEADERS ${headers})
  qm_test_compile_options(${holder})
endfunction()

# Test code is mostly assertion macros, fixtures and set-up, which take the
# optimiser long and gain little from it: unoptimised, a test file compiles
# an eighth to a quarter faster, and test sources are most of a cold build. The
# tests' own sources, their precompiled headers and the programs and modules
# that only the tests start or load are compiled at QM_TEST_OPT, while the
# libraries under test keep the build type's level: the code the tests
# exercise is the code that ships. A Debug build keeps its own flags.
set(QM_TEST_OPT "-O0" CACHE STRING
  "Optimisation of the tests' own code, a list of flags (the libraries under test keep the build type's)")

# qm_test_helper_options(<targets...>): programs and modules only the tests
# start or load (children, peers, plug-ins, stand-ins) are test code too.
function(qm_test_helper_options)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${QM_TEST_OPT}>")
  endforeach()
endfunction()

# Every test is position-independent code as Qt's users must be, so that one
# precompiled header serves the tests that link Qt and those that do not.
function(qm_test_compile_options target)
  qm_test_helper_options(${target})
  target_compile_options(${target} PRIVATE -fPIC)
endfunction()

# Where the tests' screenshots go (scripts/update-screenshots reads it).
set(QM_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)

# The tests' python peers import the Debian python packages the build
# installs (scripts/deps), which belong to the system's interpreter. A version
# manager's "python3" earlier on PATH is a shell script of about 0.2 s a start
# that lacks those packages: every test case finds the system's first, in this
# folder, however it starts python (the peer launcher, popen, system).
set(QM_TEST_PYTHON_DIR ${CMAKE_BINARY_DIR}/test-python)
if(EXISTS /usr/bin/python3)
  file(MAKE_DIRECTORY ${QM_TEST_PYTHON_DIR})
  file(CREATE_LINK /usr/bin/python3 ${QM_TEST_PYTHON_DIR}/python3 SYMBOLIC)
endif()

# qm_add_gtest(<target> LABEL <label> SOURCES <files...> LIBS <libs...>
#              [ENVIRONMENT <VAR=value...>] [QT] [PCH <headers...>])
# One GoogleTest executable per library; every test case becomes a CTest test.
# ENVIRONMENT is set for every test case (GUI tests pass QT_QPA_PLATFORM=offscreen).
# GoogleTest and the standard headers are precompiled (the shared header
# above); QT adds Qt's headers, and PCH further system headers in a
# precompiled header of the test's own.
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
  if(ARG_PCH)
    # Headers of its own: a precompiled header of its own.
    qm_precompile(${target} ${pch_qt} HEADERS <gtest/gtest.h> ${QM_PCH_TEST_STANDARD} ${ARG_PCH})
  elseif(QM_PCH)
    set(kind plain)
    if(ARG_QT)
      set(kind qt)
    endif()
    qm_test_pch_holder(${kind})
    target_precompile_headers(${target} REUSE_FROM qm_test_pch_${kind})
    qm_pch_quiet_warnings(${target})
  endif()
  qm_test_compile_options(${target})
  # Tests write their screenshots into the build folder, never into the
  # source tree; scripts/update-screenshots copies them into docs/.
  file(MAKE_DIRECTORY ${QM_SCREENSHOT_DIR})
  target_compile_definitions(${target} PRIVATE
    QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QM_SCREENSHOT_DIR="${QM_SCREENSHOT_DIR}"
    QM_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # An empty ENVIRONMENT would take the next property's name as its value
  # and leave the PATH change out: it is named only when there is one.
  set(properties LABELS "${ARG_LABEL}")
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  list(APPEND properties ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${QM_TEST_PYTHON_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

include(QmResources)
include(QmVersionInfo)

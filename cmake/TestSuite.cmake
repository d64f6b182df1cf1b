# Whether the test suite is built. It needs GoogleTest with GoogleMock, which the programs do not.
# QOB_BUILD_TESTS=ON asks for the tests: without GoogleTest the configure step stops with one
# line that names the package to install. OFF leaves them out. AUTO, the default, builds them
# when GoogleTest is there and otherwise leaves them out, saying so in one line. From here on
# QOB_BUILD_TESTS is ON or OFF.
#
# A native build, and a cross build for another Linux CPU, take the GoogleTest installed for the
# target (find_package). A build for Windows on another system finds none for its target and
# builds one from its sources (QOB_GOOGLETEST_FROM_SOURCES, CrossGoogleTest.cmake); a toolchain
# file whose target has no GoogleTest installed either sets QOB_GOOGLETEST_FROM_SOURCES itself.
set(QOB_BUILD_TESTS AUTO CACHE STRING "Build the test suite: ON, OFF, or AUTO (when GoogleTest is found)")
set_property(CACHE QOB_BUILD_TESTS PROPERTY STRINGS AUTO ON OFF)
if(NOT DEFINED QOB_GOOGLETEST_FROM_SOURCES)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(QOB_GOOGLETEST_FROM_SOURCES ON)
  else()
    set(QOB_GOOGLETEST_FROM_SOURCES OFF)
  endif()
endif()
set(QOB_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest's sources, built for a cross build (Debian: the googletest package)")

if(QOB_BUILD_TESTS STREQUAL "AUTO")
  if(QOB_GOOGLETEST_FROM_SOURCES)
    if(EXISTS ${QOB_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
      set(QOB_BUILD_TESTS ON)
    else()
      message(STATUS "No GoogleTest sources in ${QOB_GOOGLETEST_SOURCE_DIR}: the tests are left "
                     "out (-DQOB_BUILD_TESTS=ON asks for them)")
      set(QOB_BUILD_TESTS OFF)
    endif()
  else()
    find_package(GTest QUIET)
    if(GTest_FOUND AND TARGET GTest::gmock)
      set(QOB_BUILD_TESTS ON)
    else()
      message(STATUS "No GoogleTest with GoogleMock found: the tests are left out "
                     "(-DQOB_BUILD_TESTS=ON asks for them)")
      set(QOB_BUILD_TESTS OFF)
    endif()
  endif()
elseif(QOB_BUILD_TESTS AND NOT QOB_GOOGLETEST_FROM_SOURCES)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND OR NOT TARGET GTest::gmock)
    # The cache keeps the default rather than the ON that failed, so that the next configure in
    # this folder without -DQOB_BUILD_TESTS (the programs alone) does not stop here as well.
    set(QOB_BUILD_TESTS AUTO CACHE STRING
        "Build the test suite: ON, OFF, or AUTO (when GoogleTest is found)" FORCE)
    # The leading blank keeps cmake from breaking the line.
    message(FATAL_ERROR " The tests need GoogleTest with GoogleMock: install libgtest-dev and "
                        "libgmock-dev (Debian), gtest-dev (Alpine) or googletest (macOS: brew "
                        "install googletest), or give -DQOB_BUILD_TESTS=OFF for the programs "
                        "alone")
  endif()
  set(QOB_BUILD_TESTS ON)
elseif(QOB_BUILD_TESTS)
  set(QOB_BUILD_TESTS ON)
else()
  set(QOB_BUILD_TESTS OFF)
endif()

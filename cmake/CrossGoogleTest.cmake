# GoogleTest and GoogleMock built from their sources for a cross build, with the targets
# GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main that find_package gives a
# native build. Their headers count as system headers, as the installed ones do, so the project's
# warnings do not apply to them.
# The sources are in QOB_GOOGLETEST_SOURCE_DIR (TestSuite.cmake).
if(NOT EXISTS ${QOB_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${QOB_GOOGLETEST_SOURCE_DIR}: install "
                      "googletest, or set QOB_GOOGLETEST_SOURCE_DIR, or -DQOB_BUILD_TESTS=OFF")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "No install of the GoogleTest built for the tests" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "GoogleMock too" FORCE)
add_subdirectory(${QOB_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(library gtest gtest_main gmock gmock_main)
  get_target_property(directories ${library} INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(${library} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                                              "${directories}")
endforeach()

# The tests' own wine prefix in the build folder, set up once before the first test program is
# run (its first start takes a while); test discovery and ctest both start the programs through
# CMAKE_CROSSCOMPILING_EMULATOR, which the toolchain file points at it.
if(QOB_WINE)
  set(QOB_WINE_PREFIX_STAMP ${QOB_WINE_PREFIX}/system.reg)
  add_custom_command(
    OUTPUT ${QOB_WINE_PREFIX_STAMP}
    COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${QOB_WINE_PREFIX} WINEDEBUG=-all
            ${QOB_WINE} wineboot -i
    COMMENT "Setting up the wine prefix of the tests in ${QOB_WINE_PREFIX}"
    VERBATIM)
  add_custom_target(wine_prefix DEPENDS ${QOB_WINE_PREFIX_STAMP})
endif()

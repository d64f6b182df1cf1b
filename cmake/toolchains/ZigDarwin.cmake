# macOS through the Zig toolchain, from a machine that cannot run what it builds: the programs and
# the unit tests are built and linked, not run.

# GoogleTest's discovery runs a test program to list its tests; it waits for the test run
# (ctest) instead, which only a Mac can do.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# CMake asks for install_name_tool, which rewrites the paths of shared libraries in an install;
# the toolchain has none and the build installs no shared library, so a command that does
# nothing stands in.
find_program(QOB_TRUE true REQUIRED)
set(CMAKE_INSTALL_NAME_TOOL ${QOB_TRUE})

# The Windows package (`cpack -G ZIP` in the build folder): one folder with the three programs,
# the README, the licence, the documents the README links and the manual pages as text; nothing
# of the tests. The programs need no DLL beside them (the toolchain file links the runtime in).
# The documents sit in docs/ and the pages in man/ as in the source tree, where the README's links
# to them lead.
install(TARGETS kestrin mobrane tulsema RUNTIME DESTINATION . COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/host-beyond-posix.md ${PROJECT_SOURCE_DIR}/docs/qob-format.md
              ${PROJECT_SOURCE_DIR}/docs/shell-layout.md
              ${PROJECT_SOURCE_DIR}/docs/which-files-convert.md
        DESTINATION docs COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/man/kestrin.1 ${PROJECT_SOURCE_DIR}/man/mobrane.1
              ${PROJECT_SOURCE_DIR}/man/tulsema.1 ${PROJECT_SOURCE_DIR}/man/qob.5
        DESTINATION man COMPONENT Runtime)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME qob-sound-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console converters between QOB, VOC and WAV sound files")
set(CPACK_STRIP_FILES ON)
# Only the Runtime component goes into the package, whatever other install rules a dependency
# (GoogleTest) may bring along.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Runtime;/")
include(CPack)

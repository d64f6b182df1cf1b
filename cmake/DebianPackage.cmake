# The install rules and the Debian package of the Linux build (`cpack -G DEB` in its folder).
include(GNUInstallDirs)
# Directories that an install creates get these permissions whatever the umask, so that the
# package's folders are 0755 as a distribution's are.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS kestrin mobrane tulsema RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT Runtime)
# A stripped install (the package's, or `cmake --install --strip`) also drops the compilers'
# version notes in .comment, which nothing reads at run time.
if(CMAKE_OBJCOPY)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    foreach(program kestrin mobrane tulsema)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()" COMPONENT Runtime)
endif()
add_subdirectory(man)

# The Debian package (`cpack -G DEB` in the build folder): the programs, the manual pages, the
# copyright file and the changelog, as installed by the rules above, in man/ and in packaging/;
# nothing of the tests. The maintainer is whoever builds the package for a distribution; the
# default is a placeholder that lintian rejects, so that nobody ships it by mistake.
set(QOB_PACKAGE_MAINTAINER "QOB Sound Tools developers <qob-sound-tools@localhost>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qob-sound-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QOB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QOB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console converters between QOB, VOC and WAV sound files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tulsema converts 8-bit PCM WAV files into QOB files, kestrin converts\n\
Creative Voice Files (VOC) into QOB files, and mobrane converts QOB files\n\
into VOC files. Each program asks for the two file names in a short console\n\
dialogue and copies the sample bytes unchanged. A QOB file is a 47-byte\n\
header followed by the sample bytes; qob(5) describes it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The architecture is left unset: CPack takes it from `dpkg --print-architecture`.
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The folders CPack makes itself, and the control files, get a distribution's permissions too.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the Runtime component, the programs, the pages and the package's documents, goes into the
# package, whatever other install rules a dependency may bring along.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Runtime;/")
add_subdirectory(packaging)
include(CPack)

# The archive of a Linux build, for the systems that take no Debian package: the target
# `archive` (`cmake --build build --target archive`) makes build/qob-sound-tools-1.0-linux-<CPU>.tar.gz
# with one folder of the same name that holds the three programs, the README, the licence, the
# documents the README links in docs/, and the manual pages in man/man1 and man/man5. The folder
# goes on the PATH as it is unpacked. The CPU is the target's (the toolchain file's
# CMAKE_SYSTEM_PROCESSOR in a cross build), in the kernel's spelling: x86_64, aarch64.
#
# That name stands for statically linked programs, which run on any Linux of the CPU: only the
# musl toolchains (cmake/toolchains/*-linux-musl.cmake) build them. The archive of any other
# build says in its name what its programs need beside them: the C library they are linked
# against, -glibc (qob-sound-tools-1.0-linux-x86_64-glibc.tar.gz) or -musl, or -dynamic for
# another one.
#
# The archive's install rules are a component of their own, Archive, which neither a plain
# install nor the Debian package takes. PackLinuxArchive.cmake installs it and packs it.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" qob_archive_cpu)
if(qob_archive_cpu MATCHES "^(amd64|x64)$")
  set(qob_archive_cpu x86_64)
elseif(qob_archive_cpu STREQUAL "arm64")
  set(qob_archive_cpu aarch64)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}" qob_archive_system)
set(QOB_ARCHIVE_NAME qob-sound-tools-${PROJECT_VERSION}-${qob_archive_system}-${qob_archive_cpu})
if(NOT QOB_STATIC_PROGRAMS)
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("#include <cstdlib>\n#ifndef __GLIBC__\n#error\n#endif\nint main() {}"
                            QOB_GLIBC)
  if(QOB_GLIBC)
    string(APPEND QOB_ARCHIVE_NAME -glibc)
  elseif(QOB_ZIG_TARGET MATCHES "musl")
    string(APPEND QOB_ARCHIVE_NAME -musl)
  else()
    string(APPEND QOB_ARCHIVE_NAME -dynamic)
  endif()
endif()

install(TARGETS kestrin mobrane tulsema RUNTIME DESTINATION . COMPONENT Archive EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT Archive EXCLUDE_FROM_ALL)
# The documents under the paths the README links them by; PackLinuxArchive.cmake points the
# links to the manual pages at man/man1 and man/man5.
install(FILES ${PROJECT_SOURCE_DIR}/docs/host-beyond-posix.md ${PROJECT_SOURCE_DIR}/docs/qob-format.md
              ${PROJECT_SOURCE_DIR}/docs/shell-layout.md
              ${PROJECT_SOURCE_DIR}/docs/which-files-convert.md
        DESTINATION docs COMPONENT Archive EXCLUDE_FROM_ALL)
foreach(page kestrin.1 mobrane.1 tulsema.1 qob.5)
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${PROJECT_SOURCE_DIR}/man/${page} DESTINATION man/man${section}
          COMPONENT Archive EXCLUDE_FROM_ALL)
endforeach()

# GNU tar, which sorts the members and sets their owner; where it is missing, the target says so
# when it runs, and the rest of the build is not held up.
find_program(QOB_TAR NAMES gtar tar)
find_program(QOB_GZIP gzip REQUIRED)
add_custom_target(
  archive
  COMMAND ${CMAKE_COMMAND} -DQOB_BINARY_DIR=${CMAKE_BINARY_DIR} -DQOB_CONFIG=$<CONFIG>
          -DQOB_ARCHIVE_NAME=${QOB_ARCHIVE_NAME} -DQOB_TAR=${QOB_TAR} -DQOB_GZIP=${QOB_GZIP}
          -DCPACK_QOB_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DCPACK_QOB_GIT=${GIT_EXECUTABLE}
          -P ${CMAKE_CURRENT_LIST_DIR}/PackLinuxArchive.cmake
  COMMENT "Packing ${QOB_ARCHIVE_NAME}.tar.gz"
  VERBATIM)
add_dependencies(archive kestrin mobrane tulsema)

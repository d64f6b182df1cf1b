# Run by the target `archive` (LinuxArchive.cmake), with QOB_BINARY_DIR, QOB_CONFIG,
# QOB_ARCHIVE_NAME, QOB_TAR, QOB_GZIP, CPACK_QOB_SOURCE_DIR and CPACK_QOB_GIT: installs the
# Archive component, stripped, into a folder of the archive's name and packs that folder into
# QOB_BINARY_DIR/QOB_ARCHIVE_NAME.tar.gz, so that the same commit always gives the same bytes:
# the members sorted by name, owned by root (0/0), 0755 for the programs and the folders and
# 0644 for the other files whatever the umask, all with the time in SOURCE_DATE_EPOCH or, when
# that is unset, the time of the last commit (CPackProjectConfig.cmake, as for the packages), in
# the GNU format, which holds no time but the members' own; gzip -n leaves the name and the time
# out of its header. Without git or outside a clone the members keep their files' times.
cmake_minimum_required(VERSION 3.20)

if(NOT QOB_TAR)
  message(FATAL_ERROR "The archive needs GNU tar (1.28 or later), and there is no tar here")
endif()
execute_process(COMMAND ${QOB_TAR} --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
if(NOT tar_version MATCHES "GNU tar")
  message(FATAL_ERROR "The archive needs GNU tar (1.28 or later), not ${QOB_TAR}")
endif()

set(stage ${QOB_BINARY_DIR}/archive-staging)
set(archive ${QOB_BINARY_DIR}/${QOB_ARCHIVE_NAME}.tar.gz)
file(REMOVE_RECURSE ${stage})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${QOB_BINARY_DIR} --config ${QOB_CONFIG} --component Archive
          --strip --prefix ${stage}/${QOB_ARCHIVE_NAME}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# The documents link the manual pages by their place in the source tree, man/kestrin.1, and
# show them read from there (`man -l man/kestrin.1`); in the archive they are in man/man1 and
# man/man5, where man finds them.
file(GLOB_RECURSE documents ${stage}/${QOB_ARCHIVE_NAME}/*.md)
foreach(document ${documents})
  file(READ ${document} text)
  string(REGEX REPLACE "\\]\\(((\\.\\./)?man/)([a-z]+\\.([0-9]))\\)" "](\\1man\\4/\\3)" text
                       "${text}")
  string(REGEX REPLACE "man -l man/([a-z]+\\.([0-9]))" "man -l man/man\\2/\\1" text "${text}")
  file(WRITE ${document} "${text}")
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake)
set(time_options)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(time_options --mtime=@$ENV{SOURCE_DATE_EPOCH})
endif()

set(ENV{LC_ALL} C)
execute_process(
  COMMAND ${QOB_TAR} --create --file=- --format=gnu --sort=name --owner=root:0 --group=root:0
          --mode=u=rwX,go=rX ${time_options} --directory=${stage} ${QOB_ARCHIVE_NAME}
  COMMAND ${QOB_GZIP} -9n
  OUTPUT_FILE ${archive}.part COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${archive}.part ${archive})
file(REMOVE_RECURSE ${stage})
message(STATUS "Archive: ${archive}")

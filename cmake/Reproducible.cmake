# The same sources give the same programs, wherever they and the build folder lie.
#
# The checked operations take their caller's file name (__builtin_FILE), and the debugging
# information names the source and build folders; both would carry the absolute folder into the
# programs, and with it into the build ID. Every target is compiled with the folders mapped to
# "." instead: a file name then reads "./shell/block_file.cpp", whose base name, from which the
# runtime-error report's location is made, is the same as before. Where the compiler takes no
# -ffile-prefix-map, the two maps it stands for are tried one by one.
#
# The package's files and archive members carry the time in SOURCE_DATE_EPOCH; when that is
# unset, cpack takes the time of the last commit (CPackProjectConfig.cmake).
include(CheckCXXCompilerFlag)

set(qob_mapped_folders ${PROJECT_SOURCE_DIR})
# A build folder outside the source folder is mapped too; one inside it is covered already.
string(FIND "${PROJECT_BINARY_DIR}/" "${PROJECT_SOURCE_DIR}/" binary_in_source)
if(NOT binary_in_source EQUAL 0)
  list(APPEND qob_mapped_folders ${PROJECT_BINARY_DIR})
endif()

check_cxx_compiler_flag(-ffile-prefix-map=/qob=. QOB_HAVE_FILE_PREFIX_MAP)
if(QOB_HAVE_FILE_PREFIX_MAP)
  set(qob_prefix_map_options -ffile-prefix-map)
else()
  set(qob_prefix_map_options)
  check_cxx_compiler_flag(-fmacro-prefix-map=/qob=. QOB_HAVE_MACRO_PREFIX_MAP)
  if(QOB_HAVE_MACRO_PREFIX_MAP)
    list(APPEND qob_prefix_map_options -fmacro-prefix-map)
  endif()
  check_cxx_compiler_flag(-fdebug-prefix-map=/qob=. QOB_HAVE_DEBUG_PREFIX_MAP)
  if(QOB_HAVE_DEBUG_PREFIX_MAP)
    list(APPEND qob_prefix_map_options -fdebug-prefix-map)
  endif()
endif()
foreach(folder IN LISTS qob_mapped_folders)
  foreach(option IN LISTS qob_prefix_map_options)
    add_compile_options("${option}=${folder}=.")
  endforeach()
endforeach()

# cpack includes the first file when it starts, with the two variables below, and runs the second
# before it packs the staged files.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackPreBuild.cmake)
set(CPACK_QOB_SOURCE_DIR ${PROJECT_SOURCE_DIR})
find_package(Git QUIET)
set(CPACK_QOB_GIT "${GIT_EXECUTABLE}")

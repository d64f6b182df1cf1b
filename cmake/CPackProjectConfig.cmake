# Included by cpack when it starts. The package's files and archive members carry the time in
# SOURCE_DATE_EPOCH; when that is unset, it is set here to the time of the last commit, so that
# packing the same commit twice gives the same package. Without git or outside a clone the
# variable stays unset and cpack takes the current time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_QOB_GIT)
  execute_process(COMMAND "${CPACK_QOB_GIT}" log -1 --format=%ct
                  WORKING_DIRECTORY "${CPACK_QOB_SOURCE_DIR}"
                  OUTPUT_VARIABLE qob_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE qob_git_result ERROR_QUIET)
  if(qob_git_result EQUAL 0 AND qob_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${qob_commit_time}")
  endif()
endif()

# QOB_SANITIZE: every target built with AddressSanitizer and UndefinedBehaviorSanitizer, with g++
# or clang++. No finding is recovered from: the first one ends the program with the sanitizer's
# exit code, so a test that triggers one fails. Set ASAN_OPTIONS and UBSAN_OPTIONS as .ci/sanitize
# does, so that a finding in a program run by an end-to-end test shows in its exit code too.
option(QOB_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(QOB_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    message(FATAL_ERROR "QOB_SANITIZE needs g++ or clang++, not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  # float-cast-overflow (a double out of range of the integer it is converted to) is not part of
  # g++'s "undefined" group; it is named so that both compilers check the same.
  set(QOB_SANITIZERS address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${QOB_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QOB_SANITIZERS})
  # g++ warns of "maybe uninitialized" values in the standard library's own code (<regex>) once
  # the sanitizers have reshaped it; the warning is unreliable in such builds, and with
  # QOB_WARNINGS_AS_ERRORS it would stop the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(qob_warnings INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()

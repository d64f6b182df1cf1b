# QOB_HARDENING: the protections a distribution builds its programs with: a stack protector,
# glibc's checked variants of the copy and read functions where a buffer's size is known
# (_FORTIFY_SOURCE, which needs the optimizer and so is left out of a Debug build), and a
# relocation table made read-only once all symbols are bound at start-up (RELRO with BIND_NOW).
# The sanitizer builds go without: _FORTIFY_SOURCE's checked functions hide calls from
# AddressSanitizer. The compiler may define _FORTIFY_SOURCE already (some distributions'
# compilers do); -U first keeps one definition.
# The flags are those of GCC and Clang; another compiler builds without them.
# With MinGW-w64 the stack protector's and _FORTIFY_SOURCE's checks come from its libssp, which the
# compiler links when it links with -fstack-protector, statically like the rest of the runtime.
option(QOB_HARDENING "Build with a stack protector, _FORTIFY_SOURCE and full RELRO" ON)

if(QOB_HARDENING AND NOT QOB_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>"
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
  # RELRO is a property of ELF; a Windows program's PE image has its own protections, which the
  # MinGW-w64 linker turns on by default (ASLR with a high-entropy base, no execution of data).
  if(WIN32)
    add_link_options(-fstack-protector-strong)
  else()
    add_link_options(-Wl,-z,relro -Wl,-z,now)
  endif()
endif()

# Linux with musl through the Zig toolchain: the programs are linked statically, which zig does
# for musl unless something links a shared library in. Linking musl's own shared C library in
# (QOB_MUSL_SHARED_LIBC) makes them dynamically linked against it. QOB_STATIC_PROGRAMS tells the
# tests, which then skip what needs a library preloaded into a program.
set(QOB_MUSL_SHARED_LIBC "$ENV{QOB_MUSL_SHARED_LIBC}"
    CACHE FILEPATH "musl's shared C library, to link the programs dynamically (empty: statically)")
set(ENV{QOB_MUSL_SHARED_LIBC} "${QOB_MUSL_SHARED_LIBC}")
if(QOB_MUSL_SHARED_LIBC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${QOB_MUSL_SHARED_LIBC}")
  set(QOB_STATIC_PROGRAMS OFF)
else()
  set(QOB_STATIC_PROGRAMS ON)
endif()

# What install --strip (the Linux archive) strips the programs with: zig objcopy, which knows
# every CPU of the toolchain (zig-strip.in).
configure_file(${CMAKE_CURRENT_LIST_DIR}/zig-strip.in ${wrappers}/strip
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
set(CMAKE_STRIP ${wrappers}/strip CACHE FILEPATH "The strip of the Zig toolchain")

# Cross build for Windows x64, run under Wine: clang for the mingw-w64
# target, linked by lld, over mingw-w64's runtime and GCC's C++ library (the
# POSIX-threads build, libstdc++ and winpthread), so the DLLs keep the mingw
# C++ ABI. Debug information is CodeView, written by lld into a PDB file
# beside each binary, which Windows debuggers and crash-dump tools read.
#
# The runtime (libstdc++, libgcc, winpthread) is linked statically so that
# nothing but our two DLLs has to sit beside the programs. Every program the
# build or CTest runs goes through Wine with one prefix per build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HFS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${HFS_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${HFS_MINGW_TRIPLE})
set(CMAKE_SYSROOT /usr/${HFS_MINGW_TRIPLE})
set(CMAKE_RC_COMPILER ${HFS_MINGW_TRIPLE}-windres)

# GCC's C++ library of the POSIX-threads mingw compiler, whose headers clang
# does not find by itself (Debian names the folder "12-posix").
file(GLOB HFS_MINGW_GCC_DIRS LIST_DIRECTORIES true /usr/lib/gcc/${HFS_MINGW_TRIPLE}/*-posix)
list(SORT HFS_MINGW_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET HFS_MINGW_GCC_DIRS 0 HFS_MINGW_GCC_DIR)
if(NOT IS_DIRECTORY "${HFS_MINGW_GCC_DIR}/include/c++")
  message(FATAL_ERROR "no POSIX-threads mingw-w64 g++ (scripts/install-deps.sh installs it)")
endif()
set(HFS_MINGW_CXX_INCLUDES
    "-nostdinc++ -isystem ${HFS_MINGW_GCC_DIR}/include/c++"
    "-isystem ${HFS_MINGW_GCC_DIR}/include/c++/${HFS_MINGW_TRIPLE}"
    "-isystem ${HFS_MINGW_GCC_DIR}/include/c++/backward")
list(JOIN HFS_MINGW_CXX_INCLUDES " " HFS_MINGW_CXX_INCLUDES)
# GCC's libstdc++ keeps its thread_local variables in emulated TLS
# (__emutls_v.*), which clang uses only when asked. (Its CodeView then names
# a namespace-scope thread_local by a symbol that is never defined, and the
# link fails: ours are function-local statics.)
set(CMAKE_C_FLAGS_INIT "-gcodeview -femulated-tls")
set(CMAKE_CXX_FLAGS_INIT "${HFS_MINGW_CXX_INCLUDES} -gcodeview -femulated-tls")

set(CMAKE_FIND_ROOT_PATH /usr/${HFS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -pthread links winpthread, which libstdc++'s threads stand on.
set(HFS_MINGW_LINK "-fuse-ld=lld -static -pthread -L${HFS_MINGW_GCC_DIR}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${HFS_MINGW_LINK}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${HFS_MINGW_LINK} -Wl,--no-undefined")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${HFS_MINGW_LINK}")

# Wine: its own prefix inside the build tree; no TZ (msvcrt misreads
# "Area/City" as UTC); a UTF-8 locale for wide names.
set(HFS_WINE /usr/lib/wine/wine64)
set(HFS_WINESERVER /usr/lib/wine/wineserver)
set(HFS_WINE_ENV
    -u TZ
    WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=
    LC_ALL=C.UTF-8)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env ${HFS_WINE_ENV} ${HFS_WINE})

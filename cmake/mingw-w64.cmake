# Cross build for Windows x64 with mingw-w64 (POSIX threads), run under Wine.
#
# The runtime (libstdc++, libgcc, winpthread) is linked statically so that
# nothing but our two DLLs has to sit beside the programs. Every program the
# build or CTest runs goes through Wine with one prefix per build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HFS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HFS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HFS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HFS_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HFS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--no-undefined")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Wine: its own prefix inside the build tree; no TZ (msvcrt misreads
# "Area/City" as UTC); a UTF-8 locale for wide names and _wgetenv.
set(HFS_WINE /usr/lib/wine/wine64)
set(HFS_WINESERVER /usr/lib/wine/wineserver)
set(HFS_WINE_ENV
    -u TZ
    WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=
    LC_ALL=C.UTF-8)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env ${HFS_WINE_ENV} ${HFS_WINE})

# Builds a host on the UCRT against an installed tree, as the README gives
# the line, and runs it under Wine from a folder holding what it ships: the
# two DLLs, msgcatalog/ and, since its winpthread is a DLL of its toolchain,
# libwinpthread-1.dll. The host imports the UCRT and not msvcrt.dll (the
# library's DLLs do, for themselves).
# Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, CLANG, GCC_DIR (GCC's mingw
# libraries), MINGW_LIB (mingw-w64's), OBJDUMP, WINE.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(deploy ${WORK_DIR}/deploy)
file(MAKE_DIRECTORY ${deploy})
include(${CMAKE_CURRENT_LIST_DIR}/../../support/RunCommand.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# Debian's mingw-w64 links msvcrt: the UCRT is chosen by hand here (-lucrt in
# its place), as a UCRT toolchain chooses it by itself.
run(${CLANG} --target=x86_64-w64-mingw32 -fuse-ld=lld -Wall -Wextra -Werror
    -I${prefix}/include/halvex ${SOURCE_DIR}/host.c -o ${deploy}/host.exe
    -L${prefix}/lib -L${GCC_DIR} -lHalvexFileServices -lwinpthread
    -nodefaultlibs -lmingw32 -lgcc -lmingwex -lucrt -lkernel32 -lgcc)
run(${OBJDUMP} -p ${deploy}/host.exe)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${last_output}")
if(NOT imports MATCHES "api-ms-win-crt-runtime" OR imports MATCHES "msvcrt")
  message(FATAL_ERROR "not a UCRT host: ${imports}")
endif()
if(NOT imports MATCHES "libwinpthread-1[.]dll")
  message(FATAL_ERROR "winpthread is not imported: ${imports}")
endif()
file(COPY ${prefix}/bin/HalvexFileServices.dll ${prefix}/bin/XEBPlatform.dll
          ${prefix}/bin/msgcatalog ${MINGW_LIB}/libwinpthread-1.dll DESTINATION ${deploy})
run(${WINE} ${deploy}/host.exe)
message(STATUS "${last_output}")
# Without libwinpthread-1.dll beside it, it does not start.
file(REMOVE ${deploy}/libwinpthread-1.dll)
execute_process(COMMAND ${WINE} ${deploy}/host.exe RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "the host ran without libwinpthread-1.dll beside it")
endif()

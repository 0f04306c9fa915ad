# Builds the MSVC-ABI client against an installed tree and runs it under Wine
# from folders of its own that hold only the client, the two DLLs and their
# msgcatalog folder, as a Windows program ships them: one named in ASCII and
# others named outside any ANSI code page, where the platform must still find
# its catalogue by the DLL's wide path.
# Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, CLANG, LLD_LINK, DLLTOOL,
# VERSION, WINE (the command list that runs a Windows program).
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/../../support/RunCommand.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${DLLTOOL} -m i386:x86-64 -d ${SOURCE_DIR}/kernel32.def -l ${WORK_DIR}/kernel32.lib)
run(${CLANG} --target=x86_64-pc-windows-msvc -ffreestanding -fno-stack-protector -fno-builtin
    -O1 -Wall -Wextra -Werror -I${prefix}/include/halvex -DHFS_CLIENT_EXPECTED_VERSION="${VERSION}"
    -c ${SOURCE_DIR}/client.c -o ${WORK_DIR}/client.obj)
run(${LLD_LINK} /nologo /nodefaultlib /entry:mainCRTStartup /subsystem:console
    ${WORK_DIR}/client.obj ${prefix}/lib/HalvexFileServices.lib ${WORK_DIR}/kernel32.lib
    /out:${WORK_DIR}/client.exe)
foreach(folder "plain" "Программы 図/app" "café" "😀")
  set(deploy "${WORK_DIR}/deploy/${folder}")
  file(MAKE_DIRECTORY "${deploy}")
  file(COPY ${WORK_DIR}/client.exe ${prefix}/bin/HalvexFileServices.dll ${prefix}/bin/XEBPlatform.dll
            ${prefix}/bin/msgcatalog DESTINATION "${deploy}")
  run(${WINE} "${deploy}/client.exe")
  message(STATUS "${folder}: ${last_output}")
endforeach()

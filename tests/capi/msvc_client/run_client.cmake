# Builds the MSVC-ABI client against an installed tree and runs it under Wine
# from folders of its own that hold only the client, the two DLLs and their
# msgcatalog folder, as a Windows program ships them: one named in ASCII and
# others named outside any ANSI code page, where the platform must still find
# its catalogue by the DLL's wide path.
# Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, CLANG, LLD_LINK, DLLTOOL,
# VERSION, WINE (the command list that runs a Windows program); or, instead
# of BUILD_DIR, PREFIX: a tree laid out as installed (an unpacked SDK), which
# the client is built against and run in, from its bin folder.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../../support/RunCommand.cmake)

if(PREFIX)
  set(prefix ${PREFIX})
else()
  set(prefix ${WORK_DIR}/prefix)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()
run(${DLLTOOL} -m i386:x86-64 -d ${SOURCE_DIR}/kernel32.def -l ${WORK_DIR}/kernel32.lib)
run(${CLANG} --target=x86_64-pc-windows-msvc -ffreestanding -fno-stack-protector -fno-builtin
    -O1 -Wall -Wextra -Werror -I${prefix}/include/halvex -DHFS_CLIENT_EXPECTED_VERSION="${VERSION}"
    -c ${SOURCE_DIR}/client.c -o ${WORK_DIR}/client.obj)
run(${LLD_LINK} /nologo /nodefaultlib /entry:mainCRTStartup /subsystem:console
    ${WORK_DIR}/client.obj ${prefix}/lib/HalvexFileServices.lib ${WORK_DIR}/kernel32.lib
    /out:${WORK_DIR}/client.exe)
if(PREFIX)
  file(COPY ${WORK_DIR}/client.exe DESTINATION ${prefix}/bin)
  run(${WINE} ${prefix}/bin/client.exe)
  message(STATUS "${prefix}/bin: ${last_output}")
  return()
endif()
foreach(folder "plain" "Программы 図/app" "café" "😀")
  set(deploy "${WORK_DIR}/deploy/${folder}")
  file(MAKE_DIRECTORY "${deploy}")
  file(COPY ${WORK_DIR}/client.exe ${prefix}/bin/HalvexFileServices.dll ${prefix}/bin/XEBPlatform.dll
            ${prefix}/bin/msgcatalog DESTINATION "${deploy}")
  run(${WINE} "${deploy}/client.exe")
  message(STATUS "${folder}: ${last_output}")
endforeach()

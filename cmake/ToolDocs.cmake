# The manual page of halvexfs (help2man) and its bash completion, both made
# from the tool's own help by scripts/gen_tool_docs.py, so that they follow
# the commands as they are. Native builds only: the tool must run here.
find_program(HFS_HELP2MAN help2man)
find_package(Python3 COMPONENTS Interpreter)
if(NOT HFS_HELP2MAN OR NOT Python3_Interpreter_FOUND)
  message(STATUS "No manual page of halvexfs: help2man or Python 3 is missing")
  return()
endif()

set(HFS_TOOL_DOCS ${PROJECT_BINARY_DIR}/tooldocs)
set(HFS_MANPAGE ${HFS_TOOL_DOCS}/halvexfs.1)
set(HFS_COMPLETION ${HFS_TOOL_DOCS}/halvexfs)
add_custom_command(
    OUTPUT ${HFS_MANPAGE} ${HFS_COMPLETION}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HFS_TOOL_DOCS}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/gen_tool_docs.py
            $<TARGET_FILE:halvexfs> ${HFS_TOOL_DOCS}/commands.h2m ${HFS_COMPLETION}
    COMMAND ${HFS_HELP2MAN} --no-info --name "file services from the command line"
            --include ${HFS_TOOL_DOCS}/commands.h2m --output ${HFS_MANPAGE} $<TARGET_FILE:halvexfs>
    DEPENDS halvexfs ${PROJECT_SOURCE_DIR}/scripts/gen_tool_docs.py
    COMMENT "Manual page and bash completion of halvexfs"
    VERBATIM)
add_custom_target(halvexfs_docs ALL DEPENDS ${HFS_MANPAGE} ${HFS_COMPLETION})
install(FILES ${HFS_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
install(FILES ${HFS_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT tool)

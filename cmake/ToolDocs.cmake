# The manual page of halvexfs and its bash completion, both made from the
# tool's own help (and the README's tables and examples) by
# scripts/gen_tool_docs.py, so that they follow the commands as they are.
# Native builds only: the tool must run here.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "No manual page of halvexfs: Python 3 is missing")
  return()
endif()

set(HFS_TOOL_DOCS ${PROJECT_BINARY_DIR}/tooldocs)
set(HFS_MANPAGE ${HFS_TOOL_DOCS}/halvexfs.1)
set(HFS_COMPLETION ${HFS_TOOL_DOCS}/halvexfs)
add_custom_command(
    OUTPUT ${HFS_MANPAGE} ${HFS_COMPLETION}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HFS_TOOL_DOCS}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/gen_tool_docs.py
            $<TARGET_FILE:halvexfs> ${PROJECT_SOURCE_DIR}/README.md ${HFS_MANPAGE} ${HFS_COMPLETION}
    DEPENDS halvexfs ${PROJECT_SOURCE_DIR}/scripts/gen_tool_docs.py ${PROJECT_SOURCE_DIR}/README.md
    COMMENT "Manual page and bash completion of halvexfs"
    VERBATIM)
add_custom_target(halvexfs_docs ALL DEPENDS ${HFS_MANPAGE} ${HFS_COMPLETION})
install(FILES ${HFS_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
install(FILES ${HFS_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT tool)

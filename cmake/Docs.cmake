# The reference manual: Doxygen over the installed headers. The docs target
# fails on any warning, an undocumented public member included; its main page
# is the README's "Using the library" section.
find_package(Doxygen)
find_package(Python3 COMPONENTS Interpreter)
if(NOT DOXYGEN_FOUND OR NOT Python3_Interpreter_FOUND)
  message(STATUS "No docs target: Doxygen or Python 3 is missing (scripts/install-deps.sh test)")
  return()
endif()

file(GLOB HFS_DOCS_HEADER_LIST CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/include/*.h ${PROJECT_SOURCE_DIR}/platform/*.h)
list(JOIN HFS_DOCS_HEADER_LIST " " HFS_DOCS_HEADERS)
set(HFS_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
set(HFS_DOCS_MAINPAGE ${HFS_DOCS_OUTPUT}/mainpage.md)

file(READ ${PROJECT_SOURCE_DIR}/README.md HFS_README)
string(REGEX MATCH "## Using the library\n.*" HFS_USING "${HFS_README}")
string(REGEX REPLACE "\n## [^\n]*\n.*$" "\n" HFS_USING "${HFS_USING}")
string(REGEX REPLACE "^## Using the library" "# Using the library" HFS_USING "${HFS_USING}")
# Links to other sections of the README lead nowhere in the manual: keep their text.
string(REGEX REPLACE "\\[([^]]*)\\]\\(#[^)]*\\)" "\\1" HFS_USING "${HFS_USING}")
file(WRITE ${HFS_DOCS_MAINPAGE}.new "${HFS_USING}")
configure_file(${HFS_DOCS_MAINPAGE}.new ${HFS_DOCS_MAINPAGE} COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)

configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${HFS_DOCS_OUTPUT}/Doxyfile @ONLY)
add_custom_command(
    OUTPUT ${HFS_DOCS_OUTPUT}/html/index.html
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${HFS_DOCS_OUTPUT}/html
    COMMAND Doxygen::doxygen ${HFS_DOCS_OUTPUT}/Doxyfile
    DEPENDS ${HFS_DOCS_HEADER_LIST} ${HFS_DOCS_MAINPAGE} ${HFS_DOCS_OUTPUT}/Doxyfile
            ${PROJECT_SOURCE_DIR}/docs/doxygen_filter.py
    WORKING_DIRECTORY ${HFS_DOCS_OUTPUT}
    COMMENT "Reference manual (Doxygen)"
    VERBATIM)
add_custom_target(docs DEPENDS ${HFS_DOCS_OUTPUT}/html/index.html)
install(DIRECTORY ${HFS_DOCS_OUTPUT}/html/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/halvex/html OPTIONAL
        COMPONENT development)

# The reference manual: Doxygen over the installed headers, the manual's pages
# and the examples. The docs target fails on any warning, an undocumented
# public member included.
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

# The main page (docs/mainpage.md, then the README's "Using the library") and
# the README's C interface and Windows sections as pages of their own.
set(HFS_DOCS_README_PAGES ${HFS_DOCS_MAINPAGE} ${HFS_DOCS_OUTPUT}/c_interface.md
    ${HFS_DOCS_OUTPUT}/windows.md)
add_custom_command(
    OUTPUT ${HFS_DOCS_README_PAGES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HFS_DOCS_OUTPUT}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/docs/readme_pages.py
            ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/mainpage.md ${HFS_DOCS_OUTPUT}
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/mainpage.md
            ${PROJECT_SOURCE_DIR}/docs/readme_pages.py
    COMMENT "Pages of the reference manual from the README"
    VERBATIM)
# The page of result codes, from the one list of them.
add_custom_command(
    OUTPUT ${HFS_DOCS_OUTPUT}/result_codes.md
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/docs/doxygen_filter.py --result-codes
            ${HFS_DOCS_OUTPUT}/result_codes.md
    DEPENDS ${PROJECT_SOURCE_DIR}/platform/XEBResult.h
            ${PROJECT_SOURCE_DIR}/include/HalvexFileServicesC.h
            ${PROJECT_SOURCE_DIR}/docs/doxygen_filter.py ${PROJECT_SOURCE_DIR}/docs/tasks.md
    COMMENT "The reference manual's page of result codes"
    VERBATIM)
set(HFS_DOCS_PAGES ${HFS_DOCS_README_PAGES} ${HFS_DOCS_OUTPUT}/result_codes.md
    ${PROJECT_SOURCE_DIR}/docs/tasks.md
    ${PROJECT_SOURCE_DIR}/docs/pages.dox)
list(JOIN HFS_DOCS_PAGES " " HFS_DOCS_PAGE_LIST)
file(GLOB HFS_DOCS_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*/*.c*)

configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${HFS_DOCS_OUTPUT}/Doxyfile @ONLY)
add_custom_command(
    OUTPUT ${HFS_DOCS_OUTPUT}/html/index.html
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${HFS_DOCS_OUTPUT}/html
    COMMAND Doxygen::doxygen ${HFS_DOCS_OUTPUT}/Doxyfile
    DEPENDS ${HFS_DOCS_HEADER_LIST} ${HFS_DOCS_PAGES} ${HFS_DOCS_EXAMPLES}
            ${HFS_DOCS_OUTPUT}/Doxyfile ${PROJECT_SOURCE_DIR}/docs/doxygen_filter.py
    WORKING_DIRECTORY ${HFS_DOCS_OUTPUT}
    COMMENT "Reference manual (Doxygen)"
    VERBATIM)
add_custom_target(docs DEPENDS ${HFS_DOCS_OUTPUT}/html/index.html)
install(DIRECTORY ${HFS_DOCS_OUTPUT}/html/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/halvex/html OPTIONAL
        COMPONENT development)

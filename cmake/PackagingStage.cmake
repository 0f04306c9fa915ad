# Run by CPack on the staged files, before it packs them
# (CPACK_PRE_BUILD_SCRIPTS).
#
# deb: manual pages and changelogs are compressed with gzip -9n (no name, no
# time stamp), as Debian policy asks.
# sdk: bin/ keeps what a program ships (the binaries and msgcatalog/);
# whatever else the install lays beside them is debug information and moves
# to debug/.
if(CPACK_HFS_PACKAGE_LAYOUT STREQUAL "deb")
  find_program(gzip gzip REQUIRED)
  file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(file IN LISTS staged)
    if(file MATCHES "/share/man/man[1-9]/[^/]+[.][1-9]$" OR file MATCHES "/share/doc/[^/]+/changelog$")
      execute_process(COMMAND ${gzip} -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
elseif(CPACK_HFS_PACKAGE_LAYOUT STREQUAL "sdk")
  file(GLOB roots LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(root IN LISTS roots)
    if(NOT IS_DIRECTORY "${root}/${CPACK_HFS_BINDIR}")
      continue()
    endif()
    file(GLOB beside RELATIVE "${root}/${CPACK_HFS_BINDIR}" "${root}/${CPACK_HFS_BINDIR}/*")
    foreach(name IN LISTS beside)
      if(NOT name MATCHES "[.](dll|exe)$" AND NOT name STREQUAL "msgcatalog")
        file(MAKE_DIRECTORY "${root}/debug")
        file(RENAME "${root}/${CPACK_HFS_BINDIR}/${name}" "${root}/debug/${name}")
      endif()
    endforeach()
  endforeach()
endif()

# The manual's rule is optional (the docs target is not part of the build):
# say so when a package goes out without it.
file(GLOB_RECURSE manual "${CPACK_TEMPORARY_DIRECTORY}/index.html")
list(FILTER manual INCLUDE REGEX "/doc/halvex/html/index[.]html$")
if(NOT manual)
  message(WARNING "The reference manual is not in the package: build the docs target first "
                  "(cmake --build BUILD --target docs package).")
endif()

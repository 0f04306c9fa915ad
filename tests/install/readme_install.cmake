# The README's two lines on a fresh copy of the sources: the build line
# (scripts/halvexfs.sh --version) and, right after it, the install line
# (cmake --install build/default --prefix ...), which must install the whole
# package, not stop half-way at a file only a fuller build makes.
# Arguments: SOURCE_DIR, WORK_DIR, VERSION, HAVE_MANPAGE.
file(REMOVE_RECURSE ${WORK_DIR})
set(copy ${WORK_DIR}/src)
set(prefix ${WORK_DIR}/opt/halvex)

include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

# The files a clone holds (with the changes not yet committed), else the
# folder without its build trees.
find_program(GIT git)
if(GIT AND EXISTS ${SOURCE_DIR}/.git)
  run(${GIT} -C ${SOURCE_DIR} ls-files --cached --others --exclude-standard)
  string(REPLACE "\n" ";" files "${last_output}")
  foreach(file IN LISTS files)
    if(EXISTS ${SOURCE_DIR}/${file} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${file})
      get_filename_component(dir ${file} DIRECTORY)
      file(COPY ${SOURCE_DIR}/${file} DESTINATION ${copy}/${dir})
    endif()
  endforeach()
else()
  file(COPY ${SOURCE_DIR}/ DESTINATION ${copy} PATTERN build EXCLUDE PATTERN build-* EXCLUDE)
endif()

run(${copy}/scripts/halvexfs.sh --version)
if(NOT last_output STREQUAL "halvexfs ${VERSION}\n")
  message(FATAL_ERROR "scripts/halvexfs.sh --version printed '${last_output}'")
endif()
run(${CMAKE_COMMAND} --install ${copy}/build/default --prefix ${prefix})

set(expected bin/halvexfs lib/libHalvexFileServices.so.0 lib/libXEBPlatform.so.0
    lib/cmake/HalvexFileServices/HalvexFileServicesConfig.cmake
    lib/cmake/HalvexFileServices/HalvexFileServicesConfigVersion.cmake
    lib/pkgconfig/HalvexFileServices.pc include/halvex/HalvexFileServices.h
    share/halvex/msgcatalog/XEBCopyAsNew.msg)
if(HAVE_MANPAGE)
  list(APPEND expected share/man/man1/halvexfs.1 share/bash-completion/completions/halvexfs)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed by the README's lines: ${file}")
  endif()
endforeach()
run(${prefix}/bin/halvexfs path join /srv/data plan.txt)
if(NOT last_output STREQUAL "/srv/data/plan.txt\n")
  message(FATAL_ERROR "the installed halvexfs printed '${last_output}'")
endif()
# The copy's build tree is large; only a failure keeps it for a look.
file(REMOVE_RECURSE ${WORK_DIR})
